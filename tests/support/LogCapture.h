#pragma once

#include "common/Log.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vezedtest {

// Collects the records that reach the log callback and puts the log's settings back
// afterwards, so a test can look at what was logged without printing it.
class LogCapture {
public:
    struct Record {
        common::LogLevel level;
        std::string line;
    };

    explicit LogCapture(common::LogLevel threshold = common::LogLevel::TraceLo,
                        common::LogSink sink = common::LogSink::None)
        : m_previousThreshold(common::Log::getThreshold()), m_previousSink(common::Log::getSink())
    {
        common::Log::setThreshold(threshold);
        common::Log::setSink(sink);
        common::Log::setCallback([this](common::LogLevel level, const std::string &line) {
            std::lock_guard lock(m_mutex);
            m_records.push_back({level, line});
        });
    }

    ~LogCapture()
    {
        common::Log::setCallback({});
        common::Log::setSink(m_previousSink.first, m_previousSink.second);
        common::Log::setThreshold(m_previousThreshold);
    }

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<Record> records() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }

    // Whether any record so far contains `text`.
    bool contains(const std::string &text) const
    {
        std::lock_guard lock(m_mutex);
        for (const Record &record : m_records) {
            if (record.line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The text a producer appended: everything after the header's level tag.
    static std::string textOf(const std::string &line)
    {
        const auto close = line.find(") ");
        return close == std::string::npos || line.size() < close + 5 ? line : line.substr(close + 5);
    }

private:
    common::LogLevel m_previousThreshold;
    std::pair<common::LogSink, std::optional<std::string>> m_previousSink;
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

} // namespace vezedtest
