// Log level and sink names come from the settings file; byte dumps carry whatever a peer
// sent. Neither may do more than throw the documented exception.
#include "common/Log.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

struct QuietLog {
    QuietLog()
    {
        common::Log::setSink(common::LogSink::None);
        common::Log::setThreshold(common::LogLevel::TraceLo);
        common::Log::setCallback([](common::LogLevel, const std::string &line) {
            // Touch the whole line so the sanitizers see every byte that was built.
            volatile std::size_t sum = 0;
            for (char ch : line) {
                sum = sum + static_cast<unsigned char>(ch);
            }
        });
    }
};

template <typename Enum>
void readName(const std::string &text)
{
    std::istringstream in(text);
    Enum value{};
    try {
        while (in >> value) {
            std::ostringstream out;
            out << value;
            if (out.str().empty()) {
                __builtin_trap();
            }
        }
    } catch (const common::OutOfRangeException &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QuietLog quiet;
    const std::string text(reinterpret_cast<const char *>(data), size);
    readName<common::LogLevel>(text);
    readName<common::LogSink>(text);
    common::logAsText(data, size, "rx: ", common::LogLevel::TraceLo);
    common::logBinaryArray(data, size, "rx: ", common::LogLevel::TraceLo);
    if (size >= 4) {
        int raw = 0;
        __builtin_memcpy(&raw, data, sizeof(raw));
        common::Log(static_cast<common::LogLevel>(raw)).log("%.*s", static_cast<int>(size), text.c_str());
    }
    return 0;
}
