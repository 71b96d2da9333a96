/*
 * Splits a message into one command text at a time. next reads a head first: a name ended by ';',
 * by the end of text, or by '('. A name followed by '(' is extended by finishList to the first
 * unescaped ')'. m_cursor marks where the next head starts. m_commandStart lets the returned list
 * text begin at the name.
 */
#include "vxprotocol/CommandTokenizer.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Protocol.h"

#include <cstring>

namespace vxprotocol {

CommandTokenizer::CommandTokenizer(std::string_view messageText) : m_text(messageText) {}

bool CommandTokenizer::next(std::string_view &commandText)
{
    std::string_view name;
    std::size_t listBegin = NO_LIST;
    if (!nextHead(name, listBegin)) {
        return false;
    }
    commandText = listBegin == NO_LIST ? name : finishList();
    return true;
}

bool CommandTokenizer::nextHead(std::string_view &name, std::size_t &listBegin)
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
    m_commandStart = start;
    listBegin = NO_LIST;
    // The name runs to the end of the text, so the rest is one bare command.
    if (at == size) {
        name = m_text.substr(start);
        m_cursor = size;
        return true;
    }
    // The first character cannot belong to a name, so this head is empty.
    if (at == start) {
        COMMON_THROW(VxMessageCorruptedException, "token empty");
    }
    const char c = text[at];
    if (c == EXPRESSION_DELIMITER) {
        name = m_text.substr(start, at - start);
        m_cursor = at + 1;
        return true;
    }
    if (c != EXPRESSION_LIST_BEGIN) {
        // Kept as written: docs/kept-texts.md.
        COMMON_THROW(VxMessageCorruptedException, "not found '(' follow command name");
    }
    name = m_text.substr(start, at - start);
    listBegin = at + 1;
    m_cursor = at; // on the '('
    return true;
}

std::string_view CommandTokenizer::finishList()
{
    // The list ends at the first ')' that is not escaped; r-values carry theirs as "\)".
    // Each ')' found lies after the '(' under the cursor, so its left neighbour is inside the
    // text.
    const char *const text = m_text.data();
    const char *close = text + m_cursor;
    const char *const end = text + m_text.size();
    for (;;) {
        close =
            static_cast<const char *>(std::memchr(close, EXPRESSION_LIST_END, static_cast<std::size_t>(end - close)));
        if (close == nullptr) {
            COMMON_THROW(VxMessageCorruptedException, "command parsing error");
        }
        // A ')' preceded by '\' belongs to an r-value, so the search resumes after it.
        if (close[-1] != ESCAPE_CHARACTER) {
            break;
        }
        ++close;
    }
    const auto closeAt = static_cast<std::size_t>(close - text);
    // For example, "get(a;b;);ping" yields "get(a;b;)", and the next head starts at 'p'.
    const std::string_view commandText = m_text.substr(m_commandStart, closeAt + 1 - m_commandStart);
    resumeAfterList(closeAt);
    return commandText;
}

void CommandTokenizer::resumeAfterList(std::size_t closeAt)
{
    m_cursor = closeAt + 1;
    // The ';' that separates a list command from the next one is skipped, so the next head does
    // not read it as an empty token.
    if (m_cursor < m_text.size() && m_text[m_cursor] == EXPRESSION_DELIMITER) {
        ++m_cursor;
    }
}

} // namespace vxprotocol
