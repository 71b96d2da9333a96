/*
 * Reads a list of variable names from a file or standard input and checks each one. InputFile
 * opens the source, or borrows standard input, and closes only what it opened. readBounded reads
 * it in 64 KiB blocks, waiting in poll at most NameList::WAIT for each block and refusing more
 * than MAX_BYTES. parse then splits the text into lines, trims them, skips blanks and comments and
 * checks each name with VariableArguments::requireName. Every failure becomes a usage CliError
 * that names the source.
 */
#include "NameList.h"

#include "CliError.h"
#include "TerminalText.h"
#include "VariableArguments.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vezedcli {

namespace {

std::string shownName(const std::string &source)
{
    // Standard input has no path to show, so it is named in words; a path is quoted after passing
    // through printable().
    return source == NameList::STANDARD_INPUT ? std::string("standard input") : "\"" + printable(source) + "\"";
}

// Closes what it opened, never standard input.
class InputFile {
public:
    explicit InputFile(const std::string &source)
    {
        if (source == NameList::STANDARD_INPUT) {
            // Standard input is borrowed: m_owned stays false, so the destructor leaves it open.
            m_fd = STDIN_FILENO;
            return;
        }
        // Not blocking: a FIFO without a writer must not hold the open; the reads wait in poll.
        m_fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (m_fd < 0) {
            // A missing file gets its own message; any other open failure carries strerror's text.
            throw CliError(ExitCode::USAGE, errno == ENOENT ? "--names-from: no file " + shownName(source)
                                                            : "--names-from: cannot open " + shownName(source) + ": " +
                                                                  std::strerror(errno));
        }
        m_owned = true;
        struct stat status {};
        if (::fstat(m_fd, &status) == 0 && S_ISDIR(status.st_mode)) {
            ::close(m_fd);
            throw CliError(ExitCode::USAGE, "--names-from: " + shownName(source) + " is a folder");
        }
    }
    ~InputFile()
    {
        if (m_owned) {
            ::close(m_fd);
        }
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_owned = false;
};

std::string readBounded(const std::string &source)
{
    const InputFile input(source);
    std::string text;
    char block[64 * 1024];
    for (;;) {
        pollfd ready{input.fd(), POLLIN, 0};
        // The wait restarts for each block, so WAIT bounds each silence and not the whole read;
        // 300 s becomes 300000 ms for poll.
        const int polled = ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(NameList::WAIT).count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled == 0) {
            throw CliError(ExitCode::USAGE, "--names-from: nothing came from " + shownName(source) + " within " +
                                                std::to_string(NameList::WAIT.count()) + " s");
        }
        const ssize_t got = ::read(input.fd(), block, sizeof(block));
        // The descriptor may be non-blocking, so a read can find nothing even after poll; EAGAIN
        // and EINTR both go back to polling.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            throw CliError(ExitCode::USAGE,
                           "--names-from: cannot read " + shownName(source) + ": " + std::strerror(errno));
        }
        // End of input: the text read so far, possibly empty, goes to parse.
        if (got == 0) {
            return text;
        }
        // Checked before appending, so the text never grows past MAX_BYTES; once 16 MiB are held,
        // any further byte is refused.
        if (text.size() + static_cast<std::size_t>(got) > NameList::MAX_BYTES) {
            throw CliError(ExitCode::USAGE, "--names-from: " + shownName(source) + " holds more than " +
                                                std::to_string(NameList::MAX_BYTES / (1024 * 1024)) + " MiB");
        }
        text.append(block, static_cast<std::size_t>(got));
    }
}

} // namespace

std::vector<std::string> NameList::read(const std::string &source)
{
    return parse(readBounded(source), source);
}

std::vector<std::string> NameList::parse(std::string_view text, const std::string &source)
{
    constexpr std::string_view BLANKS = " \t\r";
    std::vector<std::string> names;
    std::size_t lineNumber = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        // A last line without a newline ends at the text's end: find returns npos, which min turns
        // into text.size().
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        std::string_view line = text.substr(begin, end - begin);
        // Steps past the newline; after the last line begin reaches or passes size and the loop
        // ends.
        begin = end + 1;
        ++lineNumber;
        const std::size_t first = line.find_first_not_of(BLANKS);
        // Blank lines and lines whose first non-blank is '#' are skipped, but lineNumber has
        // already counted them, so errors name the file's real line.
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        // Trims both ends. For example, "  abc \r" gives first 2 and last non-blank 4, so the name
        // is the 3 bytes "abc".
        line = line.substr(first, line.find_last_not_of(BLANKS) - first + 1);
        // Checked before adding, so exactly MAX_NAMES names pass and the next one is refused.
        if (names.size() == MAX_NAMES) {
            throw CliError(ExitCode::USAGE, "--names-from: " + shownName(source) + " holds more than " +
                                                std::to_string(MAX_NAMES) + " names");
        }
        std::string name(line);
        try {
            VariableArguments::requireName(name);
        } catch (const CliError &e) {
            // requireName's own message is kept, prefixed with the source and the line number.
            throw CliError(ExitCode::USAGE, "--names-from: " + shownName(source) + " line " +
                                                std::to_string(lineNumber) + ": " + e.what());
        }
        names.push_back(std::move(name));
    }
    // Input with only comments or blank lines is refused rather than taken to mean every variable.
    if (names.empty()) {
        throw CliError(ExitCode::USAGE, "--names-from: " + shownName(source) +
                                            " holds no names (leave --names-from out to read every variable)");
    }
    return names;
}

} // namespace vezedcli
