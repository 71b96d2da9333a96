#pragma once

#include <cstdint>
#include <vector>

namespace api {

// Writing one frame into a buffer: beginFrame() empties it and writes the header, the caller
// appends the payload, endFrame() adds the trailer and fills in length and checksum. Bytes 1 to
// 3 carry 0 and 1, what every query has; receivers ignore them.
void beginFrame(std::vector<std::uint8_t> &buffer, std::uint8_t startMarker);
void endFrame(std::vector<std::uint8_t> &buffer);

} // namespace api
