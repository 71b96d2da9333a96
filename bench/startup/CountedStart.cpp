#include "startup/CountedStart.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace startupbench {

namespace {

const char *const VALGRIND = "/usr/bin/valgrind";

// Under callgrind a start takes some 50 times as long: about 10 s on two cores.
constexpr auto COUNTED_START_LIMIT = std::chrono::seconds(120);

} // namespace

bool CountedStart::available()
{
    return ::access(VALGRIND, X_OK) == 0;
}

long long CountedStart::run(ChildProcess::Spec spec, const std::string &objectName)
{
    m_error.clear();
    std::remove(m_outputFile.c_str());
    const std::string dump = m_outputFile + ".1";
    std::remove(dump.c_str());
    spec.arguments.insert(spec.arguments.begin(),
                          {"--tool=callgrind", "--callgrind-out-file=" + m_outputFile, spec.program});
    spec.program = VALGRIND;
    const FirstFrame frame = m_runner.run(spec, objectName, COUNTED_START_LIMIT);
    if (!frame.shown) {
        m_error = frame.error;
        return 0;
    }
    const long long instructions = readFirstFrameDump();
    if (instructions <= 0) {
        m_error = "no instruction count at the first frame in " + dump;
    }
    return instructions;
}

// The dump the hook asked for is the first part, "<file>.1"; its "summary:" line holds the
// instructions executed until then.
long long CountedStart::readFirstFrameDump() const
{
    FILE *file = std::fopen((m_outputFile + ".1").c_str(), "r");
    if (file == nullptr) {
        return 0;
    }
    long long instructions = 0;
    char line[4096];
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        if (std::strncmp(line, "summary:", 8) == 0 || std::strncmp(line, "totals:", 7) == 0) {
            instructions = std::atoll(line + (line[0] == 's' ? 8 : 7));
            break;
        }
    }
    std::fclose(file);
    return instructions;
}

} // namespace startupbench
