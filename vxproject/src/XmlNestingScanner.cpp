/*
 * Counts element nesting in XML text in one forward pass. scan dispatches on each '<': it skips
 * comments, CDATA, processing instructions, DOCTYPE and other declarations, closes an element at
 * each end tag and opens one at each start tag. The largest depth seen is kept in m_deepest. m_pos
 * is the shared cursor, and each helper advances it past what it consumed.
 */
#include "XmlNestingScanner.h"

#include <algorithm>

namespace vxproject {

std::size_t XmlNestingScanner::scan()
{
    while (m_pos < m_xml.size()) {
        if (m_xml[m_pos] != '<') {
            ++m_pos;
        } else if (startsWith("<!--")) {
            // The search for the end starts after the opener, so "<!-->" does not close itself.
            skipPast(4, "-->");
        } else if (startsWith("<![CDATA[")) {
            skipPast(9, "]]>");
        } else if (startsWith("<?")) {
            skipPast(2, "?>");
        } else if (startsWithDoctype()) {
            skipDoctype();
        } else if (startsWith("<!")) {
            skipPast(2, ">");
        } else if (startsWith("</")) {
            // A stray end tag at depth zero leaves the depth at zero instead of wrapping the
            // unsigned counter.
            m_depth -= m_depth > 0 ? 1 : 0;
            skipPast(2, ">");
        } else {
            startTag();
        }
    }
    return m_deepest;
}

bool XmlNestingScanner::startsWith(std::string_view prefix) const
{
    return m_xml.substr(m_pos).starts_with(prefix);
}

void XmlNestingScanner::skipPast(std::size_t openingLength, std::string_view end)
{
    const auto found = m_xml.find(end, m_pos + openingLength);
    // An unterminated construct consumes the rest of the text, which ends the scan.
    m_pos = found == std::string_view::npos ? m_xml.size() : found + end.size();
}

bool XmlNestingScanner::startsWithDoctype() const
{
    // Index 9 is the character after "<!DOCTYPE", which must be white space; anything else is
    // handled as an ordinary declaration.
    return startsWith("<!DOCTYPE") && m_xml.size() > m_pos + 9 &&
           std::string_view(" \t\n\r").find(m_xml[m_pos + 9]) != std::string_view::npos;
}

// Only a document type declaration may hold a bracketed internal subset with '>' inside;
// the reader ends any other declaration at its first '>'.
void XmlNestingScanner::skipDoctype()
{
    int brackets = 0;
    for (m_pos += 2; m_pos < m_xml.size(); ++m_pos) {
        const char c = m_xml[m_pos];
        if (c == '[') {
            ++brackets;
        } else if (c == ']' && brackets > 0) {
            --brackets;
        } else if (c == '>' && brackets == 0) {
            ++m_pos;
            return;
        }
    }
}

void XmlNestingScanner::startTag()
{
    m_deepest = std::max(m_deepest, ++m_depth);
    char quote = 0;
    for (++m_pos; m_pos < m_xml.size(); ++m_pos) {
        const char c = m_xml[m_pos];
        if (quote != 0) {
            // Inside a quoted attribute value, a '>' does not end the tag.
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            // A self-closing tag such as "<a/>" undoes the increment made at its start.
            if (m_xml[m_pos - 1] == '/') {
                --m_depth;
            }
            ++m_pos;
            return;
        }
    }
}

} // namespace vxproject
