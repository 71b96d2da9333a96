/*
 * Writes the records of a journal folder that fall in a time range to a stream, as CSV rows or a
 * JSON array. Each day file is read through its own fresh JournalChain. The chain's onRecord
 * callback filters by record time and writes the record, so every line that parses and fits the
 * range is written, whatever the chain's problems. Day files wholly outside the range are skipped
 * by their name alone. The return value is the number of records written.
 */
#include "vxrecords/JournalExport.h"

#include "JournalFileReader.h"

#include "vxrecords/CsvCell.h"
#include "vxrecords/DayFiles.h"
#include "vxrecords/JournalException.h"
#include "vxrecords/JournalFiles.h"

#include <boost/json.hpp>

#include <string>
#include <system_error>

namespace vxrecords {

std::uint64_t exportJournal(const std::filesystem::path &folder, const JournalExportRange &range,
                            JournalExportFormat format, std::ostream &out)
{
    std::error_code error;
    // The error_code form turns a missing or unreadable folder into false, and so into this
    // exception rather than a filesystem_error.
    if (!std::filesystem::is_directory(folder, error)) {
        throw JournalException("no journal folder at " + folder.string());
    }
    if (format == JournalExportFormat::Csv) {
        // The CSV header and every row end in CRLF.
        out << "seq,time,kind,operator,data\r\n";
    } else {
        out << "[";
    }
    std::uint64_t written = 0;
    for (const std::filesystem::path &file : listJournalFiles(folder)) {
        // Whole days outside the range are not read.
        const std::int64_t day = journalFileDay(file.filename().string());
        // Day d covers [d*MS_PER_DAY, (d+1)*MS_PER_DAY). Example: if fromMs is exactly the start
        // of day 2, day 1 is skipped because (1+1)*MS_PER_DAY <= fromMs, while a toMs equal to the
        // start of day 2 still reads day 2.
        if ((range.fromMs && (day + 1) * MS_PER_DAY <= *range.fromMs) ||
            (range.toMs && day * MS_PER_DAY > *range.toMs)) {
            continue;
        }
        JournalChain chain;
        chain.onRecord([&](const ParsedJournalLine &line) {
            const JournalRecord &record = line.record;
            // Both bounds are inclusive, and a range with neither bound keeps everything.
            if ((range.fromMs && record.timeMs < *range.fromMs) || (range.toMs && record.timeMs > *range.toMs)) {
                return;
            }
            if (format == JournalExportFormat::Csv) {
                std::string data;
                for (const JournalField &field : record.fields) {
                    // All fields go into one CSV cell as name=value pairs joined by "; ", and
                    // csvCell quotes the whole text.
                    data += (data.empty() ? "" : "; ") + field.name + "=" + field.value;
                }
                out << record.seq << ',' << formatJournalTime(record.timeMs) << ',' << csvCell(record.kind) << ','
                    << csvCell(record.operatorName) << ',' << csvCell(data) << "\r\n";
            } else {
                boost::json::object data;
                for (const JournalField &field : record.fields) {
                    // A repeated field name keeps only its last value in JSON, while the CSV cell
                    // lists every one.
                    data[field.name] = field.value;
                }
                boost::json::object object{{"seq", record.seq},
                                           {"time", formatJournalTime(record.timeMs)},
                                           {"kind", record.kind},
                                           {"operator", record.operatorName},
                                           {"data", std::move(data)}};
                // The count doubles as the first-item flag, so a comma goes before every object
                // but the first.
                out << (written == 0 ? "\n" : ",\n") << boost::json::serialize(object);
            }
            ++written;
        });
        readJournalFile(file, chain);
    }
    if (format == JournalExportFormat::Json) {
        // An empty export still gives a valid array, "[]".
        out << (written == 0 ? "]\n" : "\n]\n");
    }
    return written;
}

} // namespace vxrecords
