#pragma once

#include "startup/ChildProcess.h"

#include <chrono>
#include <string>

namespace startupbench {

// What one start of a program up to its first frame showed.
struct FirstFrame {
    bool shown = false;
    double seconds = 0;       // from just before the fork to the frame's swap
    long peakResidentKiB = 0; // VmHWM when the frame was swapped
    double cpuSeconds = 0;    // CPU time of all its threads until then: the share of the
                              // start that other jobs on the machine cannot stretch
    std::string error;
};

// Starts a Qt Quick program offscreen with the first-frame hook preloaded, waits until the
// first frame that holds the item named objectName is swapped (the hook then quits the
// program) and reads the hook's report.
class FirstFrameRun {
public:
    FirstFrameRun(std::string hook, std::string reportFile)
        : m_hook(std::move(hook)), m_reportFile(std::move(reportFile))
    {
    }

    // A start takes well under a second; a program that shows no such frame (a wizard instead
    // of the project) is stopped after `limit`.
    FirstFrame run(ChildProcess::Spec spec, const std::string &objectName,
                   std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    std::string m_hook;
    std::string m_reportFile;
};

} // namespace startupbench
