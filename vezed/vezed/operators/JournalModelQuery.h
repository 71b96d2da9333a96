#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vezed {

// What the journal page asks of the journal: the records from a time on, of one kind (empty:
// all), holding a text (empty: any), at most `limit` of them, the newest.
struct JournalModelQuery {
    std::optional<std::int64_t> fromMs;
    QString kind;
    QString text;
    std::size_t limit = 5000;
};

struct JournalModelRow {
    std::int64_t timeMs = 0;
    QString kind;
    QString operatorName;
    // The fields as "name=value; name=value", on one line.
    QString text;
};

struct JournalModelQueryResult {
    // Newest first.
    std::vector<JournalModelRow> rows;
    // The kinds of the records read, sorted: what the page offers to filter by.
    QStringList kinds;
    // The limit was reached with older records of the span passed over or left unread.
    bool limited = false;
};

// Reads the journal in `folder`, newest file first, up to the query's limit; lines that are
// not whole records are passed over (the chain check says where they are). Blocks on the disk:
// never on the GUI thread. Throws vxrecords::JournalException when the folder cannot be listed.
JournalModelQueryResult queryJournal(const std::filesystem::path &folder, const JournalModelQuery &query);

} // namespace vezed
