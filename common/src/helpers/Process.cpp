/*
 * Reports facts about the running process and host: thread and process ids, the bytes the process
 * holds privately, and the host name. The memory figure comes from /proc/self/smaps_rollup when
 * that file reads and parses, else from /proc/self/statm scaled by the page size. If both fail, an
 * exception carries the error number of the last step that failed. The parsers and the host-name
 * helper sit in detail and take plain text, so they report bad input as an empty optional or
 * string rather than by throwing.
 */
#include "common/helpers/Process.h"

#include "common/Exceptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace common::helpers {

namespace {

constexpr const char *SMAPS_ROLLUP_PATH = "/proc/self/smaps_rollup";
constexpr const char *STATM_PATH = "/proc/self/statm";
// Turns the kB figures of smaps_rollup into bytes.
constexpr std::size_t KIB = 1024;

// A file of /proc in one piece; these report a size of 0, so read until the end.
std::optional<std::string> readProcFile(const char *path, int &error)
{
    // O_CLOEXEC keeps the descriptor out of any program this process starts with exec.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> chunk{};
    // Ends only at end of file (read returns 0) or at an error other than EINTR; interrupted reads
    // are retried, and error is written only on failure.
    for (;;) {
        const ssize_t count = ::read(fd, chunk.data(), chunk.size());
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

// Drops leading spaces and tabs only; an all-blank text gives an empty view.
std::string_view trimLeft(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// Reads a decimal number at the start of `text` and drops it from `text`.
std::optional<std::size_t> takeNumber(std::string_view &text)
{
    // from_chars accepts no leading blanks, so they are dropped first; empty text, a non-digit or
    // a value beyond size_t gives nullopt.
    text = trimLeft(text);
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{}) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// Adds only when the sum fits: with sum = max - 5 and value 6 it returns false and leaves sum
// unchanged.
bool addChecked(std::size_t &sum, std::size_t value)
{
    if (value > std::numeric_limits<std::size_t>::max() - sum) {
        return false;
    }
    sum += value;
    return true;
}

} // namespace

std::uint32_t getCurrentThreadId()
{
    return static_cast<std::uint32_t>(::gettid());
}

std::uint32_t getCurrentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

std::size_t getCurrentProcessVirtualMemorySize()
{
    int error = 0;
    // Example: Private_Clean 100 kB, Private_Dirty 200 kB and Swap 0 kB give (100 + 200 + 0) *
    // 1024 = 307200 bytes.
    if (const std::optional<std::string> text = readProcFile(SMAPS_ROLLUP_PATH, error)) {
        if (const std::optional<std::size_t> bytes = detail::parsePrivateBytesFromSmapsRollup(*text)) {
            return *bytes;
        }
        // A rollup that reads but does not parse counts as EINVAL, unless the statm attempt below
        // records its own error.
        error = EINVAL;
    }
    // Kernels before 4.14 have no rollup; the page counts of statm come close enough.
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) {
        error = errno != 0 ? errno : EINVAL;
    } else if (const std::optional<std::string> text = readProcFile(STATM_PATH, error)) {
        // Example: statm "1000 300 100 ..." with 4096-byte pages gives (300 - 100) * 4096 = 819200
        // bytes.
        if (const std::optional<std::size_t> bytes =
                detail::parsePrivateBytesFromStatm(*text, static_cast<std::size_t>(pageSize))) {
            return *bytes;
        }
        error = EINVAL;
    }
    // error holds the number from whichever step failed last.
    COMMON_THROW(GetProcessMemoryException,
                 "Unable to get virtual memory size occupied by current process. error code: ", error);
}

std::string getComputerName()
{
    // When the name is truncated, gethostname may leave no NUL in the buffer; hostNameFromBuffer
    // then gives an empty name.
    char buffer[detail::COMPUTER_NAME_BUFFER_SIZE] = {};
    if (::gethostname(buffer, sizeof(buffer)) != 0) {
        return {};
    }
    return detail::hostNameFromBuffer(buffer, sizeof(buffer));
}

namespace detail {

// Sums three keys, each of which must appear exactly once. Other lines, and lines without a colon,
// are skipped. A missing or repeated key, a bad number or unit, or an overflow gives nullopt.
std::optional<std::size_t> parsePrivateBytesFromSmapsRollup(std::string_view text)
{
    constexpr std::array<std::string_view, 3> KEYS = {"Private_Clean", "Private_Dirty", "Swap"};
    std::array<bool, KEYS.size()> seen{};
    std::size_t total = 0;

    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        // A last line with no newline is still read; the loop ends once text is empty.
        text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);

        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        std::size_t index = 0;
        while (index < KEYS.size() && KEYS[index] != key) {
            ++index;
        }
        if (index == KEYS.size()) {
            continue;
        }
        // A repeated key makes the whole text invalid rather than being counted twice.
        if (seen[index]) {
            return std::nullopt;
        }
        seen[index] = true;

        std::string_view rest = line.substr(colon + 1);
        const std::optional<std::size_t> kilobytes = takeNumber(rest);
        rest = trimLeft(rest);
        // After the number, the rest must be exactly "kB" once blanks and a trailing \r are
        // dropped. The number is checked against max / 1024 before it is multiplied, so kilobytes
        // * 1024 cannot wrap.
        if (!kilobytes || rest.substr(0, rest.find_last_not_of(" \t\r") + 1) != "kB" ||
            *kilobytes > std::numeric_limits<std::size_t>::max() / KIB || !addChecked(total, *kilobytes * KIB)) {
            return std::nullopt;
        }
    }
    for (const bool found : seen) {
        if (!found) {
            return std::nullopt;
        }
    }
    return total;
}

std::optional<std::size_t> parsePrivateBytesFromStatm(std::string_view text, std::size_t pageSize)
{
    // size resident shared text lib data dt, all in pages
    const std::optional<std::size_t> size = takeNumber(text);
    // Each field is read only if the one before it parsed, so the first failure carries through to
    // shared.
    const std::optional<std::size_t> resident = size ? takeNumber(text) : std::nullopt;
    const std::optional<std::size_t> shared = resident ? takeNumber(text) : std::nullopt;
    // A shared count above resident would make the subtraction wrap.
    if (!shared || *shared > *resident) {
        return std::nullopt;
    }
    const std::size_t pages = *resident - *shared;
    // A page size of 0 gives 0 bytes without dividing by it.
    if (pageSize != 0 && pages > std::numeric_limits<std::size_t>::max() / pageSize) {
        return std::nullopt;
    }
    return pages * pageSize;
}

std::string hostNameFromBuffer(const char *buffer, std::size_t size)
{
    // The name runs up to the first NUL within size bytes; with no NUL the result is empty.
    const void *terminator = std::memchr(buffer, '\0', size);
    if (terminator == nullptr) {
        return {};
    }
    return std::string(buffer, static_cast<const char *>(terminator));
}

} // namespace detail

} // namespace common::helpers
