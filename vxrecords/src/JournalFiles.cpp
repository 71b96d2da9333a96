/*
 * Maps between millisecond times and day file names of the form YYYY-MM-DD.log, which count whole
 * days since 1970, and lists a folder's journal entries. journalFileDay checks a name, month
 * lengths included, and turns it into a day number, and journalFileNameForDay goes the other way.
 * listJournalFiles passes journalFileDay to listDayFiles. listIrregularJournalEntries finds
 * entries that bear a journal name but are links or not plain files.
 */
#include "vxrecords/JournalFiles.h"

#include "vxrecords/DayFiles.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

namespace vxrecords {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian), after Howard Hinnant's
// days_from_civil.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls last.
    year -= month <= 2 ? 1 : 0;
    // Rounds toward minus infinity for negative years, giving 400-year eras.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // March 1 gives 0, and January 1 gives (153*10+2)/5 = 306.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Example for 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 134685+92-3+306 = 135080, and 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

unsigned daysInMonth(std::int64_t year, unsigned month)
{
    static constexpr std::array<unsigned, 12> DAYS{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: every fourth year, except centuries not divisible by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

bool digits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only and does no check itself; callers run digits() first.
unsigned number(std::string_view text)
{
    unsigned value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

} // namespace

std::string journalFileNameForDay(std::int64_t timeMs)
{
    // civil_from_days, the inverse of the above.
    const std::int64_t z = dayOf(timeMs) + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    // The year within the era is found by removing the era's leap days before dividing by 365.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // Months counted from March move January and February back into the next civil year.
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    // Room for any year the types can hold, so no text is ever cut.
    std::array<char, 64> text{};
    // %04lld pads to four digits, but a year past 9999 gives more digits and a negative year a
    // sign, and journalFileDay refuses both.
    std::snprintf(text.data(), text.size(), "%04lld-%02u-%02u.log", static_cast<long long>(year), month, day);
    return text.data();
}

std::int64_t journalFileDay(std::string_view name)
{
    // "YYYY-MM-DD.log"
    if (name.size() != 14 || name[4] != '-' || name[7] != '-' || name.substr(10) != ".log" ||
        !digits(name.substr(0, 4)) || !digits(name.substr(5, 2)) || !digits(name.substr(8, 2))) {
        return -1;
    }
    const std::int64_t year = number(name.substr(0, 4));
    const unsigned month = number(name.substr(5, 2));
    const unsigned day = number(name.substr(8, 2));
    // Years before 1970 are refused, so every valid day number is 0 or more and -1 can mark a bad
    // name. February 29 of a non-leap year is refused too.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
        return -1;
    }
    return daysFromCivil(year, month, day);
}

bool isJournalFileName(std::string_view name)
{
    return journalFileDay(name) >= 0;
}

std::vector<std::filesystem::path> listJournalFiles(const std::filesystem::path &folder)
{
    return listDayFiles(folder, journalFileDay);
}

std::vector<std::filesystem::path> listIrregularJournalEntries(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    // An iteration error ends the loop quietly, so an unreadable folder gives an empty or partial
    // list.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        // An entry whose status cannot be read counts as not a plain file and is listed.
        if (isJournalFileName(it->path().filename().string()) &&
            (it->is_symlink(statusError) || !it->is_regular_file(statusError))) {
            entries.push_back(it->path());
        }
    }
    // With the fixed-width names, path order is day order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace vxrecords
