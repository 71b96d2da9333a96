/*
 * Holds small helpers and fixed times for the journal tests: text read and written as raw bytes,
 * split into lines and joined again, and writeDays, which fills a folder with a known journal
 * through JournalWriter.
 */
#pragma once

#include "vxrecords/JournalFiles.h"
#include "vxrecords/JournalWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vezedtest {

// The number of milliseconds in one day.
inline constexpr std::int64_t DAY_MS = 86'400'000;
// 2026-12-01T08:00:00Z
inline constexpr std::int64_t JOURNAL_T0 = 1'796'112'000'000;

inline std::string readText(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(const std::filesystem::path &file, const std::string &text)
{
    // Replaces the file's content, or creates the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string::size_type begin = 0;
    // Text after the last newline is dropped: "a\nb" gives {"a"}.
    for (std::string::size_type end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        lines.push_back(text.substr(begin, end - begin));
    }
    return lines;
}

inline std::string joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines) {
        text += line + '\n';
    }
    return text;
}

// `perDay` operator writes on each of `days` days from JOURNAL_T0.
inline void writeDays(const std::filesystem::path &folder, int days, int perDay, vxrecords::JournalLimits limits = {})
{
    vxrecords::JournalWriter writer(folder, limits);
    // Opens once at JOURNAL_T0 and then appends with later times. Record i of day d is stamped
    // JOURNAL_T0 + d days + i seconds and has the value d*100+i; for example, day 2, record 3 has
    // the value "203".
    writer.open(JOURNAL_T0);
    for (int day = 0; day < days; ++day) {
        for (int i = 0; i < perDay; ++i) {
            writer.append("write", "anna",
                          {{"variable", "pump" + std::to_string(i)},
                           {"value", std::to_string(day * 100 + i)},
                           {"outcome", "sent"}},
                          JOURNAL_T0 + day * DAY_MS + i * 1000);
        }
    }
}

} // namespace vezedtest
