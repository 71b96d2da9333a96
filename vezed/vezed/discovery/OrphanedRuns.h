#pragma once

#include <chrono>
#include <memory>

namespace vezed::discovery {

class ScanRun;

// The stopped runs of application managers that are gone. A manager never waits for its worker
// (it goes on the user-interface thread, and a worker may sit in a discovery for its whole
// time-out; exchanges and downloads give up soon on the stop); the program waits for them once,
// when its application object goes, so that no worker is left inside the transfer library or
// the log while those are torn down.
class OrphanedRuns {
public:
    // Keeps `run`, already stopped, to be waited for at most `longestWait` at the end.
    static void adopt(std::shared_ptr<ScanRun> run, std::chrono::milliseconds longestWait);
    // Waits until every run kept has finished or the longest of their bounds, counted from now,
    // is over; then forgets them. Any thread but a worker's.
    static void waitForAll();
    // Arranges for waitForAll() to run when the application object goes; once is enough.
    static void waitAtTheEnd();
};

} // namespace vezed::discovery
