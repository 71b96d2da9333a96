#pragma once

#include "startup/FirstFrameRun.h"

#include <string>

namespace startupbench {

// One start of a program under callgrind, up to its first frame: the instructions it executed
// (all threads), which unlike its time do not depend on what else the machine runs. The
// first-frame hook dumps the counts at that frame, apart from the shutdown that follows.
class CountedStart {
public:
    CountedStart(const FirstFrameRun &runner, std::string outputFile)
        : m_runner(runner), m_outputFile(std::move(outputFile))
    {
    }

    // Whether callgrind can be run here.
    static bool available();

    // 0 when not counted; error() says why.
    long long run(ChildProcess::Spec spec, const std::string &objectName);
    const std::string &error() const { return m_error; }

private:
    long long readFirstFrameDump() const;

    const FirstFrameRun &m_runner;
    std::string m_outputFile;
    std::string m_error;
};

} // namespace startupbench
