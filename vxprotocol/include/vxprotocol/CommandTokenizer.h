#pragma once

#include <cstddef>
#include <string_view>

namespace vxprotocol {

// Cuts a message text into command texts, in place. A command is a bare name or a name
// with a parenthesised expression list; commands may be separated by one ';' or follow
// each other directly. The text must outlive the tokenizer and the views it hands out.
class CommandTokenizer {
public:
    explicit CommandTokenizer(std::string_view messageText);

    // The next command text; false once the text is used up. Raises
    // VxMessageCorruptedException on the first defect.
    bool next(std::string_view &commandText);

private:
    std::string_view m_text;
    std::size_t m_cursor = 0;
};

} // namespace vxprotocol
