/*
 * Maps log levels and sinks to names and short tags and reads and writes them on streams, all from
 * the LOG_LEVELS and LOG_SINKS tables.
 */
#include "common/LogLevel.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <string>

namespace common {

namespace {

// Indexed by a level's integer value, so the nth tag belongs to the level whose value is n; each
// tag is four characters wide.
constexpr const char *LOG_LEVEL_TAGS[] = {" TL ", " T  ", " TH ", " DL ", " D  ", " DH ",
                                          " I  ", " N  ", " W  ", " E  ", " C  "};
constexpr const char *UNKNOWN_LEVEL_TAG = " U  ";

// One tag per level entry, so a level added without a tag stops the build.
static_assert(std::size(LOG_LEVEL_TAGS) == std::size(LOG_LEVELS));

// Visits entries in table order and stops at the first visit that returns false.
template <typename Enum, std::size_t N>
void enumerateTable(const helpers::NameItem<Enum> (&table)[N], const std::function<bool(Enum, const char *)> &visit)
{
    for (const auto &item : table) {
        if (!visit(item.value, item.name)) {
            break;
        }
    }
}

// Reads one blank-separated word; only a successful read assigns value, while a failed one leaves
// it as it was and the stream's failure state for the caller to test.
template <typename Enum, std::size_t N>
std::istream &readTableWord(std::istream &in, const helpers::NameItem<Enum> (&table)[N], Enum &value)
{
    std::string word;
    if (in >> word) {
        value = helpers::getValueItem(std::begin(table), std::end(table), word);
    }
    return in;
}

} // namespace

int getNumberOfLogLevels()
{
    return static_cast<int>(std::size(LOG_LEVELS));
}

int getNumberOfLogSinks()
{
    return static_cast<int>(std::size(LOG_SINKS));
}

void enumerateLevels(const std::function<bool(LogLevel, const char *)> &visit)
{
    enumerateTable(LOG_LEVELS, visit);
}

void enumerateSinks(const std::function<bool(LogSink, const char *)> &visit)
{
    enumerateTable(LOG_SINKS, visit);
}

const char *getLogLevelTag(LogLevel level)
{
    const auto index = static_cast<int>(level);
    // A value outside the table, such as a cast integer, gets the unknown tag instead of an index
    // past the array.
    if (index < 0 || index >= getNumberOfLogLevels()) {
        return UNKNOWN_LEVEL_TAG;
    }
    return LOG_LEVEL_TAGS[index];
}

const char *getLogLevelName(LogLevel level)
{
    return helpers::getNameItem(std::begin(LOG_LEVELS), std::end(LOG_LEVELS), level);
}

const char *getLogSinkName(LogSink sink)
{
    return helpers::getNameItem(std::begin(LOG_SINKS), std::end(LOG_SINKS), sink);
}

std::ostream &operator<<(std::ostream &out, LogLevel level)
{
    return out << getLogLevelName(level);
}

std::ostream &operator<<(std::ostream &out, LogSink sink)
{
    return out << getLogSinkName(sink);
}

std::istream &operator>>(std::istream &in, LogLevel &level)
{
    return readTableWord(in, LOG_LEVELS, level);
}

std::istream &operator>>(std::istream &in, LogSink &sink)
{
    return readTableWord(in, LOG_SINKS, sink);
}

} // namespace common
