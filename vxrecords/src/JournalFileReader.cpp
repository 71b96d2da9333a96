/*
 * Reads one day file in 64 KiB chunks and splits it on newlines. Each complete line goes to the
 * chain, and any bytes after the last newline go as a torn line before the chain's file is ended.
 * A line is kept only up to JOURNAL_MAX_LINE + 1 bytes, so a longer one fails parsing as too long
 * without being held whole. The result gives the byte count, the line count and the number of torn
 * bytes.
 */
#include "JournalFileReader.h"

#include "vxrecords/JournalException.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace vxrecords {

JournalFileEnd readJournalFile(const std::filesystem::path &file, JournalChain &chain)
{
    const int fd = openRegularFile(file, O_RDONLY);
    chain.beginFile(file.filename().string());
    JournalFileEnd end;
    std::string line;
    bool overlong = false;
    std::uint64_t sinceNewline = 0;
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // errno is saved before close, which may change it, and the descriptor is closed
            // before throwing.
            const int error = errno;
            ::close(fd);
            throw JournalException("cannot read " + file.string() + ": " + std::strerror(error));
        }
        if (got == 0) {
            break;
        }
        end.size += static_cast<std::uint64_t>(got);
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        while (!chunk.empty()) {
            const std::string_view::size_type newline = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, newline);
            // Past the limit the rest of the line is only skipped: it cannot be a record.
            if (line.size() + piece.size() > JOURNAL_MAX_LINE + 1) {
                line.append(piece.substr(0, JOURNAL_MAX_LINE + 1 - line.size()));
                overlong = true;
            } else if (!overlong) {
                line.append(piece);
            }
            if (newline == std::string_view::npos) {
                // Counts every byte of the unfinished line across chunks, including bytes dropped
                // past the limit, so tornBytes is its true length.
                sinceNewline += piece.size();
                break;
            }
            sinceNewline = 0;
            chain.addLine(line, true);
            ++end.lines;
            line.clear();
            overlong = false;
            chunk.remove_prefix(newline + 1);
        }
    }
    ::close(fd);
    // A file that ends in a newline hands no torn line, and tornBytes stays 0.
    if (!line.empty() || overlong) {
        chain.addLine(line, false);
        ++end.lines;
        end.tornBytes = sinceNewline;
    }
    chain.endFile();
    return end;
}

} // namespace vxrecords
