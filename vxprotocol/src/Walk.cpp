#include "vxprotocol/Walk.h"

#include "vxprotocol/Protocol.h"

namespace vxprotocol::walkdetail {

std::size_t lastListEnd(std::string_view messageText)
{
    // Received messages end with their last command's ')', so this looks at a byte or two.
    const std::size_t last = messageText.rfind(EXPRESSION_LIST_END);
    if (last == std::string_view::npos || (last > 0 && messageText[last - 1] == ESCAPE_CHARACTER)) {
        return std::string_view::npos;
    }
    return last;
}

std::string_view unescapeInto(std::string_view rawRValue, std::string &scratch)
{
    // Grown, never shrunk: the r-value is written straight into it rather than appended, and
    // once it holds the longest escaped r-value the walk allocates no more.
    if (scratch.size() < rawRValue.size()) {
        scratch.resize(rawRValue.size());
    }
    return {scratch.data(), Expression::unescapeRValue(rawRValue, scratch.data())};
}

} // namespace vxprotocol::walkdetail
