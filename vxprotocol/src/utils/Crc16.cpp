#include "vxprotocol/utils/Crc16.h"

#include <array>

namespace vxprotocol::utils {

namespace {

constexpr std::uint16_t REFLECTED_POLYNOMIAL = 0xA001;
constexpr std::uint16_t INITIAL_VALUE = 0xFFFF;

constexpr std::uint16_t shiftByte(std::uint16_t crc)
{
    for (int bit = 0; bit < 8; ++bit) {
        crc = (crc & 1u) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ REFLECTED_POLYNOMIAL)
                              : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

using Table = std::array<std::uint16_t, 256>;

// Slicing by eight: TABLES[0] is the classic byte table; TABLES[k][v] is the effect of byte v
// followed by k zero bytes, so eight bytes fold into the check value with independent lookups
// instead of one long chain.
constexpr std::array<Table, 8> makeTables()
{
    std::array<Table, 8> tables{};
    for (std::uint16_t byte = 0; byte < 256; ++byte) {
        tables[0][byte] = shiftByte(byte);
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint16_t previous = tables[k - 1][byte];
            tables[k][byte] = static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFFu]);
        }
    }
    return tables;
}

constexpr std::array<Table, 8> TABLES = makeTables();

} // namespace

std::uint16_t crc16(const std::uint8_t *data, std::size_t size)
{
    const auto &t = TABLES;
    std::uint16_t crc = INITIAL_VALUE;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint8_t *d = data + i;
        const auto mixed = static_cast<std::uint16_t>(crc ^ (d[0] | (d[1] << 8)));
        crc = static_cast<std::uint16_t>(t[7][mixed & 0xFFu] ^ t[6][mixed >> 8] ^ t[5][d[2]] ^ t[4][d[3]] ^ t[3][d[4]] ^
                                         t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]]);
    }
    for (; i < size; ++i) {
        crc = static_cast<std::uint16_t>((crc >> 8) ^ t[0][(crc ^ data[i]) & 0xFFu]);
    }
    return crc;
}

std::uint16_t crc16Bitwise(const std::uint8_t *data, std::size_t size)
{
    std::uint16_t crc = INITIAL_VALUE;
    for (std::size_t i = 0; i < size; ++i) {
        crc = shiftByte(static_cast<std::uint16_t>(crc ^ data[i]));
    }
    return crc;
}

} // namespace vxprotocol::utils
