/*
 * Lays out rows of cells as aligned columns. addRow passes each cell through printable() and
 * stores it, and the header is simply the first row when one is given. print first measures the
 * widest cell of each column, then writes each row, padding every cell but its last to that width
 * plus two blanks.
 */
#include "TextTable.h"

#include "TerminalText.h"

#include <algorithm>
#include <ostream>

namespace vezedcli {

namespace {

// Characters as a terminal counts them, near enough: UTF-8 continuation bytes take no room.
std::size_t displayWidth(const std::string &text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "é" (C3 A9) counts 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

TextTable::TextTable(std::vector<std::string> header) : m_hasHeader(!header.empty())
{
    if (m_hasHeader) {
        addRow(std::move(header));
    }
}

void TextTable::addRow(std::vector<std::string> cells)
{
    for (std::string &cell : cells) {
        cell = printable(cell);
    }
    m_rows.push_back(std::move(cells));
}

void TextTable::print(std::ostream &out) const
{
    std::vector<std::size_t> widths;
    for (const auto &row : m_rows) {
        // Rows may differ in length, so widths grows to the longest row seen so far.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    for (const auto &row : m_rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                // With a column width of 5, a cell "ab" gets 5 - 2 + 2 = 5 blanks after it.
                line.append(widths[i] - displayWidth(row[i]) + 2, ' ');
            }
        }
        out << line << '\n';
    }
}

} // namespace vezedcli
