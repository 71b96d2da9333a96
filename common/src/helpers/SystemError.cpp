#include "common/helpers/SystemError.h"

#include <climits>
#include <cstring>

namespace common::helpers {

std::string getSystemErrorStr(std::uint32_t code)
{
    std::string text = "[" + std::to_string(code) + "] ";
    if (code > static_cast<std::uint32_t>(INT_MAX)) {
        return text;
    }
    const int errorNumber = static_cast<int>(code);
    // strerrordesc_np tells whether the code is known at all (strerror would make up
    // "Unknown error N"); strerror_r gives the text in the current locale.
    if (::strerrordesc_np(errorNumber) == nullptr) {
        return text;
    }
    char buffer[256] = {};
    const char *message = ::strerror_r(errorNumber, buffer, sizeof(buffer));
    if (message != nullptr) {
        text.append(message);
    }
    return text;
}

std::string getSocketErrorStr(std::uint32_t code)
{
    return getSystemErrorStr(code);
}

} // namespace common::helpers
