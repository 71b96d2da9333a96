/*
 * Quotes one text as a CSV cell: the text is wrapped in double quotes and each quote inside it is
 * doubled. A text whose first character could make a spreadsheet read it as a formula gets a
 * leading apostrophe. A leading minus counts as such a start only when the whole text is not a
 * plain number, so "-12.5" stays a number while "-A1" is marked.
 */
#include "vxrecords/CsvCell.h"

namespace vxrecords {

namespace {

// -?digits(.digits)?([eE][-+]?digits)?
bool plainNumber(const std::string &text)
{
    // Accepts "-3", "2.50" and "1e-7"; refuses an empty text, "1.", ".5", "1e" and any trailing
    // character.
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at > start;
    };
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    if (!digits()) {
        return false;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!digits()) {
            return false;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            ++at;
        }
        if (!digits()) {
            return false;
        }
    }
    return at == text.size();
}

} // namespace

std::string csvCell(const std::string &text)
{
    std::string quoted = "\"";
    if (!text.empty()) {
        const char first = text.front();
        if (first == '=' || first == '+' || first == '@' || first == '\t' || first == '\r' ||
            (first == '-' && !plainNumber(text))) {
            quoted += '\'';
        }
    }
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace vxrecords
