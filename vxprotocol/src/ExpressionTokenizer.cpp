#include "vxprotocol/ExpressionTokenizer.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Protocol.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VXPROTOCOL_SSE2 1
#endif

namespace vxprotocol {

namespace {

constexpr std::size_t BLOCK_SIZE = 64;

// One bit per byte of a 64-byte block: set for ';', '=', '\' and ')'.
std::uint64_t specialBits(const char *block)
{
#ifdef VXPROTOCOL_SSE2
    const __m128i delimiter = _mm_set1_epi8(EXPRESSION_DELIMITER);
    const __m128i assignment = _mm_set1_epi8(EXPRESSION_ASSIGNMENT);
    const __m128i escape = _mm_set1_epi8(ESCAPE_CHARACTER);
    const __m128i listEnd = _mm_set1_epi8(EXPRESSION_LIST_END);
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < BLOCK_SIZE / 16; ++i) {
        __m128i chunk;
        std::memcpy(&chunk, block + 16 * i, sizeof(chunk)); // an unaligned load
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, delimiter), _mm_cmpeq_epi8(chunk, assignment)),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, escape), _mm_cmpeq_epi8(chunk, listEnd)));
        bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits))) << (16 * i);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i) {
        const char c = block[i];
        bits |= static_cast<std::uint64_t>(c == EXPRESSION_DELIMITER || c == EXPRESSION_ASSIGNMENT ||
                                           c == ESCAPE_CHARACTER || c == EXPRESSION_LIST_END)
                << i;
    }
    return bits;
#endif
}

// Without the processor's own instruction, std::popcount becomes a library call per block.
std::size_t countBits(std::uint64_t bits)
{
#if defined(__POPCNT__) || defined(_M_X64)
    return static_cast<std::size_t>(std::popcount(bits));
#else
    bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::size_t>((bits * 0x0101010101010101ULL) >> 56);
#endif
}

} // namespace

ExpressionTokenizer::ExpressionTokenizer(std::string_view commandText) : m_text(commandText)
{
    // The list starts after the first '('; a bare name has none and no expressions. A '('
    // that ends the text leaves the cursor on it: the first expression is then
    // unterminated and raises, as a list that was opened but holds nothing must.
    const std::size_t open = m_text.find(EXPRESSION_LIST_BEGIN);
    if (open == std::string_view::npos) {
        m_cursor = m_text.size();
    } else {
        m_cursor = open + 1 == m_text.size() ? open : open + 1;
    }
}

ExpressionTokenizer ExpressionTokenizer::openList(std::string_view messageText, std::size_t listBegin)
{
    ExpressionTokenizer list(std::string_view{});
    list.m_text = messageText;
    list.m_cursor = listBegin;
    list.m_open = true;
    return list;
}

std::size_t ExpressionTokenizer::locateSpecials(std::string_view text, std::size_t from, std::uint32_t *positions)
{
    const std::size_t end = std::min(text.size(), from + STRETCH_SIZE);
    std::size_t count = 0;
    for (std::size_t block = from; block < end; block += BLOCK_SIZE) {
        std::uint64_t bits;
        if (end - block >= BLOCK_SIZE) {
            bits = specialBits(text.data() + block);
        } else {
            // The end of the text through a zero-padded copy, never read past the text;
            // zero is none of the characters looked for.
            char padded[BLOCK_SIZE] = {};
            std::memcpy(padded, text.data() + block, end - block);
            bits = specialBits(padded);
        }
        const auto offset = static_cast<std::uint32_t>(block - from);
        const std::size_t found = countBits(bits);
        // Eight entries whatever the block holds (usually one to four), so the loop does not
        // branch on the count; the ones past `found` are overwritten by the next block.
        std::uint32_t *out = positions + count;
        for (unsigned i = 0; i < 8; ++i) {
            out[i] = offset + static_cast<std::uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
        }
        for (std::size_t i = 8; i < found; ++i) {
            out[i] = offset + static_cast<std::uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
        }
        count += found;
    }
    return count;
}

void ExpressionTokenizer::throwParsingError()
{
    COMMON_THROW(VxCommandCorruptedException, "vx-command parsing error");
}

bool ExpressionTokenizer::next(std::string_view &expressionText)
{
    if (listEndsAt(m_cursor)) {
        return false;
    }
    const char *const text = m_text.data();
    const char *const begin = text + m_cursor;
    const char *const end = text + m_text.size();
    const char *delimiter = begin;
    for (;;) {
        delimiter = static_cast<const char *>(
            std::memchr(delimiter, EXPRESSION_DELIMITER, static_cast<std::size_t>(end - delimiter)));
        if (delimiter == nullptr || delimiter == begin) {
            throwParsingError(); // unterminated, or an empty expression
        }
        // delimiter > begin, so its left neighbour belongs to this expression.
        if (delimiter[-1] != ESCAPE_CHARACTER) {
            break;
        }
        ++delimiter;
    }
    expressionText = std::string_view(begin, static_cast<std::size_t>(delimiter - begin));
    m_cursor = static_cast<std::size_t>(delimiter - text) + 1;
    return true;
}

} // namespace vxprotocol
