#include "vxprotocol/CommandTokenizer.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Protocol.h"

#include <cstring>

namespace vxprotocol {

CommandTokenizer::CommandTokenizer(std::string_view messageText)
    : m_text(messageText)
{
}

bool CommandTokenizer::next(std::string_view &commandText)
{
    const std::size_t size = m_text.size();
    if (m_cursor >= size) {
        return false;
    }
    const char *const text = m_text.data();
    const std::size_t start = m_cursor;
    std::size_t at = start;
    while (at < size && isCommandNameCharacter(text[at])) {
        ++at;
    }
    if (at == size) {
        commandText = m_text.substr(start);
        m_cursor = size;
        return true;
    }
    if (at == start) {
        COMMON_THROW(VxMessageCorruptedException, "token empty");
    }
    const char c = text[at];
    if (c == EXPRESSION_DELIMITER) {
        commandText = m_text.substr(start, at - start);
        m_cursor = at + 1;
        return true;
    }
    if (c != EXPRESSION_LIST_BEGIN) {
        COMMON_THROW(VxMessageCorruptedException, "not found '(' follow command name");
    }
    // The list ends at the first ')' that is not escaped; r-values carry theirs as "\)".
    // Each ')' found lies after the '(' at `at`, so its left neighbour is inside the text.
    const char *close = text + at;
    const char *const end = text + size;
    for (;;) {
        close = static_cast<const char *>(std::memchr(close, EXPRESSION_LIST_END, static_cast<std::size_t>(end - close)));
        if (close == nullptr) {
            COMMON_THROW(VxMessageCorruptedException, "command parsing error");
        }
        if (close[-1] != ESCAPE_CHARACTER) {
            break;
        }
        ++close;
    }
    const std::size_t closeAt = static_cast<std::size_t>(close - text);
    commandText = m_text.substr(start, closeAt + 1 - start);
    m_cursor = closeAt + 1;
    if (m_cursor < size && text[m_cursor] == EXPRESSION_DELIMITER) {
        ++m_cursor;
    }
    return true;
}

} // namespace vxprotocol
