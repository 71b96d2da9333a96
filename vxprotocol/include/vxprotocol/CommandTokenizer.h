#pragma once

#include <cstddef>
#include <string_view>

namespace vxprotocol {

// Cuts a message text into command texts, in place. A command is a bare name or a name
// with a parenthesised expression list; commands may be separated by one ';' or follow
// each other directly. The text must outlive the tokenizer and the views it hands out.
class CommandTokenizer {
public:
    static constexpr std::size_t NO_LIST = std::string_view::npos;

    explicit CommandTokenizer(std::string_view messageText);

    // The next command text; false once the text is used up. Raises
    // VxMessageCorruptedException on the first defect.
    bool next(std::string_view &commandText);

    // next() in two steps, for a caller that cuts the expression list itself as it reads it
    // rather than looking for the list's end first. The first step reads the next command's
    // name; listBegin is where its expression list starts (just past the '('), or NO_LIST for
    // a bare name, which is then read whole. A command with a list is then finished either by
    // finishList() or, once the caller has found the list's closing ')', by resumeAfterList().
    bool nextHead(std::string_view &name, std::size_t &listBegin);
    // The whole text of the command whose head was read last, its list's end found as next()
    // finds it; raises as next() does.
    std::string_view finishList();
    // Continues after the ')' at closeAt that ends the list of the command read last.
    void resumeAfterList(std::size_t closeAt);

private:
    std::string_view m_text;
    std::size_t m_cursor = 0;
    // Where the command whose head was read last begins.
    std::size_t m_commandStart = 0;
};

} // namespace vxprotocol
