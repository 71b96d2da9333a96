#include "vxrecords/JournalWriter.h"

#include "JournalFileReader.h"

#include "vxrecords/DayFiles.h"
#include "vxrecords/JournalException.h"
#include "vxrecords/JournalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace vxrecords {

namespace {

std::string errorText(const std::string &what, const std::filesystem::path &path, int error)
{
    return what + " " + path.string() + ": " + std::strerror(error);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

int openRegularFile(const std::filesystem::path &path, int flags)
{
    // Not blocking in open(): a FIFO put there under a day's name would hold the journal's
    // thread, and with it the program's end.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0660);
    if (fd < 0) {
        throw JournalException(errorText("cannot open", path, errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw JournalException("cannot open " + path.string() + ": not a plain file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

JournalWriter::JournalWriter(std::filesystem::path folder, JournalLimits limits)
    : m_folder(std::move(folder)), m_limits(limits)
{
}

JournalWriter::~JournalWriter()
{
    closeFile();
}

JournalOpening JournalWriter::open(std::int64_t nowMs)
{
    closeFile();
    if (::mkdir(m_folder.c_str(), 0770) != 0 && errno != EEXIST) {
        throw JournalException(errorText("cannot make the journal folder", m_folder, errno));
    }
    JournalOpening opening;
    const std::vector<std::filesystem::path> files = listJournalFiles(m_folder);
    if (files.empty()) {
        openDayFile(dayOf(nowMs));
        return opening;
    }

    // The newest file tells where the chain ends; an older one is read only when the newest
    // holds no whole record.
    JournalChain newest;
    const JournalFileEnd end = readJournalFile(files.back(), newest);
    std::optional<ParsedJournalLine> last = newest.last();
    for (auto file = files.rbegin() + 1; !last && file != files.rend(); ++file) {
        JournalChain older;
        readJournalFile(*file, older);
        last = older.last();
    }
    if (last) {
        m_lastHash = last->hash;
        m_lastSeq = last->record.seq;
    }

    const std::string name = files.back().filename().string();
    const std::int64_t today = dayOf(nowMs);
    if (journalFileDay(name) > today) {
        // A file dated after today (a clock that was ahead, or a file put there) is not
        // written to, and retention never counts from its day: that would remove every file
        // before it. The journal goes on in today's file and says where it was resumed.
        opening.broken = JournalProblem{name, 0, 0, "a journal file dated after today"};
        openDayFile(today);
        JournalRecord record;
        record.timeMs = nowMs;
        record.kind = std::string(JOURNAL_KIND_RESUMED);
        record.fields = {{"file", name}, {"line", "0"}, {"problem", opening.broken->what}};
        writeRecord(std::move(record));
        applyRetention();
        return opening;
    }
    // A torn record is ended where it stands, in its own file, whatever the day is now.
    m_day = journalFileDay(name);
    m_fd = openRegularFile(files.back(), O_WRONLY | O_APPEND);
    for (const JournalProblem &problem : newest.problems()) {
        if (end.tornBytes > 0 && problem.line == end.lines) {
            opening.tornTail = problem;
            opening.tornTail->what = "a record cut short (" + std::to_string(end.tornBytes) + " bytes)";
        } else if (!opening.broken && !newest.acknowledged(problem)) {
            opening.broken = problem;
        }
    }
    if (opening.tornTail) {
        if (!writeAll(m_fd, "\n")) {
            throw JournalException(errorText("cannot end the torn record in", files.back(), errno));
        }
        JournalRecord record;
        record.timeMs = nowMs;
        record.kind = std::string(JOURNAL_KIND_TORN_TAIL);
        record.fields = {{"file", name},
                         {"line", std::to_string(opening.tornTail->line)},
                         {"bytes", std::to_string(end.tornBytes)},
                         {"sha256", newest.tornDigest()}};
        writeRecord(std::move(record));
    }
    if (opening.broken) {
        JournalRecord record;
        record.timeMs = nowMs;
        record.kind = std::string(JOURNAL_KIND_RESUMED);
        record.fields = {{"file", opening.broken->file},
                         {"line", std::to_string(opening.broken->line)},
                         {"problem", opening.broken->what}};
        writeRecord(std::move(record));
    }
    applyRetention();
    return opening;
}

std::uint64_t JournalWriter::append(std::string_view kind, std::string_view operatorName,
                                    std::vector<JournalField> fields, std::int64_t nowMs)
{
    if (m_fd < 0) {
        throw JournalException("the journal at " + m_folder.string() + " is not open");
    }
    // A clock set back keeps writing today's file: the files stay in the order they were written.
    const std::int64_t day = dayOf(nowMs);
    if (day > m_day) {
        openDayFile(day);
        applyRetention();
    }
    JournalRecord record;
    record.timeMs = nowMs;
    record.kind = std::string(kind);
    record.operatorName = std::string(operatorName);
    record.fields = std::move(fields);
    return writeRecord(std::move(record));
}

std::uint64_t JournalWriter::writeRecord(JournalRecord record)
{
    record.seq = m_lastSeq + 1;
    record.previousHash = m_lastHash;
    std::string hash;
    const std::string line = journalRecordLine(record, hash);
    if (line.size() > JOURNAL_MAX_LINE) {
        throw JournalException("a journal record of " + std::to_string(line.size()) + " bytes is too long");
    }
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    if (before < 0 || !writeAll(m_fd, line) || ::fdatasync(m_fd) != 0) {
        const int error = errno;
        // Nothing half written stays behind to break the chain; if even that fails, the next
        // start finds a torn record and says so.
        if (before >= 0 && ::ftruncate(m_fd, before) == 0) {
            ::fdatasync(m_fd);
        } else {
            // The torn bytes stay: the next record opens the journal anew, which ends them.
            closeFile();
        }
        throw JournalException(errorText("cannot write a record to the journal in", m_folder, error));
    }
    m_lastHash = std::move(hash);
    m_lastSeq = record.seq;
    m_totalBytes += line.size();
    if (m_totalBytes > m_limits.maxBytes && !m_onlyTodayLeft) {
        applyRetention();
    }
    return record.seq;
}

void JournalWriter::openDayFile(std::int64_t day)
{
    closeFile();
    const std::filesystem::path path = m_folder / journalFileNameForDay(day * 86'400'000);
    m_fd = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT);
    m_day = day;
    m_onlyTodayLeft = false;
    // The new name must outlive a crash as the records in it do.
    syncFolder();
}

void JournalWriter::closeFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void JournalWriter::applyRetention()
{
    const std::vector<std::filesystem::path> files = listJournalFiles(m_folder);
    std::vector<DayFile> days;
    std::uint64_t total = 0;
    for (const std::filesystem::path &file : files) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        days.push_back({journalFileDay(file.filename().string()), error ? 0 : size});
        total += days.back().bytes;
    }
    // The newest file stays whatever its day: the chain goes on from its last record.
    const std::size_t removable = files.empty() ? 0 : files.size() - 1;
    const std::size_t count =
        std::min(dayFilesToRemove(days, m_day, {m_limits.retentionDays, m_limits.maxBytes}), removable);
    bool removed = false;
    for (std::size_t i = 0; i < count; ++i) {
        std::error_code error;
        if (std::filesystem::remove(files[i], error)) {
            total -= days[i].bytes;
            removed = true;
        }
    }
    m_totalBytes = total;
    // Today's file is never removed: until the next day there is nothing more to look for.
    m_onlyTodayLeft = listJournalFiles(m_folder).size() <= 1;
    if (removed) {
        syncFolder();
    }
}

void JournalWriter::syncFolder()
{
    const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace vxrecords
