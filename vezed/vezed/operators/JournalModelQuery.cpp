#include "vezed/operators/JournalModelQuery.h"

#include "vxrecords/JournalFiles.h"
#include "vxrecords/JournalRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace vezed {

namespace {

constexpr std::int64_t DAY_MS = 24 * 60 * 60 * 1000;

// Calls `onLine` with every whole line of a plain file; a line longer than a record can be is
// passed over without being held, and bytes after the last newline (a torn record) are left
// out. A file that cannot be opened as a plain file reads as empty: the chain check reports it.
void forEachLine(const std::filesystem::path &file, const std::function<void(std::string_view)> &onLine)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return;
    }
    std::array<char, 64 * 1024> buffer{};
    std::string line;
    bool overlong = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        while (!chunk.empty()) {
            const std::size_t end = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, end);
            if (!overlong) {
                if (line.size() + piece.size() > vxrecords::JOURNAL_MAX_LINE) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(piece);
                }
            }
            if (end == std::string_view::npos) {
                break;
            }
            if (!overlong) {
                onLine(line);
            }
            line.clear();
            overlong = false;
            chunk.remove_prefix(end + 1);
        }
    }
    ::close(fd);
}

// One line for a list row: control characters (a value may hold a newline) become blanks.
QString oneLine(const std::string &text)
{
    QString line = QString::fromStdString(text);
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

JournalModelRow rowOf(const vxrecords::JournalRecord &record)
{
    std::string fields;
    for (const vxrecords::JournalField &field : record.fields) {
        if (!fields.empty()) {
            fields += "; ";
        }
        fields += field.name + '=' + field.value;
    }
    return {record.timeMs, oneLine(record.kind), oneLine(record.operatorName), oneLine(fields)};
}

bool matches(const JournalModelRow &row, const JournalModelQuery &query)
{
    if (!query.kind.isEmpty() && row.kind != query.kind) {
        return false;
    }
    if (query.text.isEmpty()) {
        return true;
    }
    return row.text.contains(query.text, Qt::CaseInsensitive) ||
           row.operatorName.contains(query.text, Qt::CaseInsensitive) ||
           row.kind.contains(query.text, Qt::CaseInsensitive);
}

} // namespace

JournalModelQueryResult queryJournal(const std::filesystem::path &folder, const JournalModelQuery &query)
{
    JournalModelQueryResult result;
    if (query.limit == 0) {
        return result;
    }
    // A day file holds only the records of its own day (UTC): older days cannot reach `fromMs`.
    const std::int64_t firstDay =
        query.fromMs ? (*query.fromMs >= 0 ? *query.fromMs / DAY_MS : (*query.fromMs - DAY_MS + 1) / DAY_MS) : -1;
    std::set<QString> kinds;
    const std::vector<std::filesystem::path> files = vxrecords::listJournalFiles(folder);
    const auto inSpan = [&](const std::filesystem::path &file) {
        return !query.fromMs || vxrecords::journalFileDay(file.filename().string()) >= firstDay;
    };
    for (auto file = files.rbegin(); file != files.rend() && inSpan(*file) && !result.limited; ++file) {
        const std::size_t room = query.limit - result.rows.size();
        // The newest `room` matches of this file, oldest first as they are read.
        std::deque<JournalModelRow> newest;
        forEachLine(*file, [&](std::string_view line) {
            auto parsed = vxrecords::parseJournalLine(line);
            const auto *whole = std::get_if<vxrecords::ParsedJournalLine>(&parsed);
            if (whole == nullptr || (query.fromMs && whole->record.timeMs < *query.fromMs)) {
                return;
            }
            JournalModelRow row = rowOf(whole->record);
            kinds.insert(row.kind);
            if (!matches(row, query)) {
                return;
            }
            newest.push_back(std::move(row));
            if (newest.size() > room) {
                newest.pop_front();
                result.limited = true;
            }
        });
        result.rows.insert(result.rows.end(), std::make_move_iterator(newest.rbegin()),
                           std::make_move_iterator(newest.rend()));
        if (result.rows.size() == query.limit && std::next(file) != files.rend() && inSpan(*std::next(file))) {
            // Older files may hold more matches; they are not read for rows the page will not show.
            result.limited = true;
        }
    }
    if (!query.kind.isEmpty()) {
        kinds.insert(query.kind);
    }
    for (const QString &kind : kinds) {
        result.kinds.append(kind);
    }
    return result;
}

} // namespace vezed
