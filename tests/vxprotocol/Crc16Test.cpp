/*
 * Tests crc16 and crc16Bitwise against the same known values, then against each other over random
 * bytes, so the table-driven form and the bit-by-bit form must agree.
 */
#include "vxprotocol/utils/Crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vezedtest {

using vxprotocol::utils::crc16;
using vxprotocol::utils::crc16Bitwise;

namespace {

// Reinterprets the characters as bytes so text cases can feed the byte-pointer API.
std::uint16_t crcOf(const std::string &text)
{
    return crc16(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

} // namespace

struct CrcCase {
    std::string payload;
    std::uint16_t expected;
};

TEST(Crc16, ModbusCheckValues)
{
    const std::vector<CrcCase> cases = {
        {"123456789", 0x4B37}, // the CRC-16/MODBUS check value
        {"get(a;)", 0xA83E},
        {"", 0xFFFF},
        {std::string(1, '\0'), 0x40BF},
    };
    for (const CrcCase &c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(crcOf(c.payload), c.expected);
        EXPECT_EQ(crc16Bitwise(reinterpret_cast<const std::uint8_t *>(c.payload.data()), c.payload.size()), c.expected);
    }
}

TEST(Crc16, TableAgreesWithBitwiseReferenceOnRandomData)
{
    // The fixed seed keeps the random bytes identical on every run; the cast keeps the low 8 bits
    // of each 32-bit draw.
    std::mt19937 random(20261212);
    std::vector<std::uint8_t> data(4096);
    for (auto &byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    // Each size checks a prefix of the same buffer.
    for (std::size_t size : {1u, 2u, 3u, 255u, 256u, 1000u, 4096u}) {
        EXPECT_EQ(crc16(data.data(), size), crc16Bitwise(data.data(), size)) << size;
    }
}

} // namespace vezedtest
