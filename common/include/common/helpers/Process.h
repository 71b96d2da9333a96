#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common::helpers {

// The kernel's id of the calling thread (what gettid() returns, as shown by ps and top).
std::uint32_t getCurrentThreadId();

std::uint32_t getCurrentProcessId();

// Bytes only this process holds: private pages in memory plus its swapped-out pages. Throws
// GetProcessMemoryException "... error code: <errno>" when the kernel cannot tell.
std::size_t getCurrentProcessVirtualMemorySize();

// The host name, or an empty text when it cannot be read or does not fit 64 characters.
std::string getComputerName();

namespace detail {

// Room for the longest host name the system allows (64) and its terminating zero.
inline constexpr std::size_t COMPUTER_NAME_BUFFER_SIZE = 65;

// Private_Clean + Private_Dirty + Swap of a /proc/<pid>/smaps_rollup text, in bytes; empty
// when one of them is missing, repeated, not in kB or too large.
std::optional<std::size_t> parsePrivateBytesFromSmapsRollup(std::string_view text);

// (resident - shared) pages of a /proc/<pid>/statm text, in bytes; empty when malformed.
std::optional<std::size_t> parsePrivateBytesFromStatm(std::string_view text, std::size_t pageSize);

// The zero-terminated name in `buffer`; empty when no zero byte ends it within `size` bytes.
std::string hostNameFromBuffer(const char *buffer, std::size_t size);

} // namespace detail

} // namespace common::helpers
