#include "vxprotocol/api/Crc32.h"

#include <array>

namespace api {

namespace {

constexpr std::uint32_t REFLECTED_POLYNOMIAL = 0xABCDABCD;
constexpr std::uint32_t INITIAL_VALUE = 0xDEADDEAD;

// The register after eight bit steps, for every value of its low byte: one lookup per byte
// gives exactly what the bit-by-bit definition gives.
constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ REFLECTED_POLYNOMIAL : crc >> 1;
        }
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> TABLE = makeTable();

} // namespace

std::uint32_t crc32(const std::uint8_t *data, std::size_t size)
{
    std::uint32_t crc = INITIAL_VALUE;
    for (std::size_t i = 0; i < size; ++i) {
        crc = (crc >> 8) ^ TABLE[(crc ^ data[i]) & 0xFFu];
    }
    return crc;
}

} // namespace api
