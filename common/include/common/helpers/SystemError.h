#pragma once

#include <cstdint>
#include <string>

namespace common::helpers {

// "[<code>] " followed by the system's text for an error number, or "[<code>] " alone when
// the system has no text for it.
std::string getSystemErrorStr(std::uint32_t code);

// Same form for socket error codes; on this platform sockets share the errno space.
std::string getSocketErrorStr(std::uint32_t code);

} // namespace common::helpers
