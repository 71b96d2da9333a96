/*
 * Runs a program with the first-frame hook preloaded and turns the hook's one-line report into a
 * FirstFrame: time from the child's start to the swap, peak memory and CPU time.
 */
#include "startup/FirstFrameRun.h"

#include <cstdio>

namespace startupbench {

FirstFrame FirstFrameRun::run(ChildProcess::Spec spec, const std::string &objectName,
                              std::chrono::milliseconds limit) const
{
    FirstFrame frame;
    // Removed first, so a report left by an earlier run is never read as this one's.
    std::remove(m_reportFile.c_str());
    spec.environment.push_back("QT_QPA_PLATFORM=offscreen");
    spec.environment.push_back("LD_PRELOAD=" + m_hook);
    spec.environment.push_back("VEZED_FIRST_FRAME_OBJECT=" + objectName);
    spec.environment.push_back("VEZED_FIRST_FRAME_REPORT=" + m_reportFile);

    ChildProcess child;
    if (!child.start(spec)) {
        frame.error = "cannot start " + spec.program;
        return frame;
    }
    const ChildProcess::Ending ending = child.wait(limit);
    if (ending.timedOut) {
        frame.error = spec.program + " showed no frame with " + objectName + " in time, see " + spec.logFile;
        return frame;
    }

    FILE *report = std::fopen(m_reportFile.c_str(), "r");
    long long swappedAt = 0;
    long peak = 0;
    long long cpuMicroseconds = 0;
    const bool read =
        report != nullptr && std::fscanf(report, "first-frame %lld %ld %lld", &swappedAt, &peak, &cpuMicroseconds) == 3;
    if (report != nullptr) {
        std::fclose(report);
    }
    if (!read) {
        frame.error = spec.program + " ended (exit code " + std::to_string(ending.exitCode) +
                      ") without a frame with " + objectName + ", see " + spec.logFile;
        return frame;
    }
    frame.shown = true;
    // Both stamps are CLOCK_MONOTONIC, one taken here and one in the child's hook; e.g.
    // 2,500,000,000 minus 2,100,000,000 ns gives 0.4 s.
    frame.seconds = static_cast<double>(swappedAt - child.startedAtNanoseconds()) * 1e-9;
    frame.peakResidentKiB = peak;
    frame.cpuSeconds = static_cast<double>(cpuMicroseconds) * 1e-6;
    return frame;
}

} // namespace startupbench
