#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vezedcli {

// Rows printed in columns lined up under a header (none when it is empty), two blanks apart;
// the last column is not padded. Every cell goes through printable() first.
class TextTable {
public:
    explicit TextTable(std::vector<std::string> header);

    void addRow(std::vector<std::string> cells);
    bool empty() const { return m_rows.size() == (m_hasHeader ? 1U : 0U); }
    void print(std::ostream &out) const;

private:
    bool m_hasHeader;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace vezedcli
