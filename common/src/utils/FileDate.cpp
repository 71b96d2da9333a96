#include "common/utils/FileDate.h"

#include "common/Log.h"

#include <boost/filesystem/operations.hpp>

#include <ctime>

namespace common::utils {

namespace {

// The 7-bit year field counts from 1980, so 2107 is the last year it can hold.
constexpr int DOS_EPOCH_YEARS_SINCE_1900 = 80;
constexpr int DOS_MAX_YEAR_OFFSET = 127;

void logLastWriteTimeFailure(const char *function, const boost::filesystem::path &file,
                             const boost::system::error_code &error)
{
    Log(LogLevel::Debug)
        .log("%s: boost::filesystem::last_write_time() failed: %s, error code: %d, error msg: %s", function,
             file.string().c_str(), error.value(), error.message().c_str());
}

} // namespace

boost::optional<std::uint32_t> getFileDate(const boost::filesystem::path &file)
{
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(file, error)) {
        return boost::none;
    }
    const std::time_t modified = boost::filesystem::last_write_time(file, error);
    if (error) {
        logLastWriteTimeFailure("getFileDate", file, error);
        return boost::none;
    }
    std::tm local{};
    if (localtime_r(&modified, &local) == nullptr) {
        return boost::none;
    }
    // Times before 1980 or after 2107 have no DOS form; shifting them by a century or letting
    // the year overflow into neighbouring bits would give a wrong date rather than none.
    const int year = local.tm_year - DOS_EPOCH_YEARS_SINCE_1900;
    if (year < 0 || year > DOS_MAX_YEAR_OFFSET || local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 ||
        local.tm_mday > 31 || local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 59) {
        return boost::none;
    }
    const auto date = static_cast<std::uint32_t>(local.tm_mday + 32 * (local.tm_mon + 1) + 512 * year);
    const auto time = static_cast<std::uint32_t>(local.tm_sec / 2 + 32 * local.tm_min + 2048 * local.tm_hour);
    return (date << 16) | time;
}

bool changeFileDate(const boost::filesystem::path &file, std::uint32_t dosDateTime)
{
    const auto field = [dosDateTime](unsigned shift, std::uint32_t mask) {
        return static_cast<int>((dosDateTime >> shift) & mask);
    };
    std::tm local{};
    local.tm_sec = field(0, 0x1F) * 2;
    local.tm_min = field(5, 0x3F);
    local.tm_hour = field(11, 0x1F);
    local.tm_mday = field(16, 0x1F);
    local.tm_mon = field(21, 0x0F) - 1;
    local.tm_year = field(25, 0x7F) + DOS_EPOCH_YEARS_SINCE_1900;
    local.tm_isdst = -1; // let the C library decide from the local rules
    if (local.tm_hour > 23 || local.tm_min > 59 || local.tm_mday == 0 || local.tm_sec >= 60 || local.tm_mon < 0 ||
        local.tm_mon > 11) {
        return false;
    }
    const std::time_t modified = std::mktime(&local);
    boost::system::error_code error;
    boost::filesystem::last_write_time(file, modified, error);
    if (error) {
        logLastWriteTimeFailure("changeFileDate", file, error);
        return false;
    }
    return true;
}

} // namespace common::utils
