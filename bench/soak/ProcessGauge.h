#pragma once

#include <cstdint>

namespace vezedsoak {

// What a long-running client could leak, as Linux counts it for this process.
struct ProcessReading {
    long descriptors = -1;           // entries of /proc/self/fd
    long threads = -1;               // "Threads" of /proc/self/status
    std::int64_t residentBytes = -1; // "VmRSS"
};

ProcessReading readProcess();

// The fewest descriptors and threads over several readings a few milliseconds apart, and the
// smallest resident size among them: an exchange in flight holds a socket at each end for a
// moment, which is not what a leak looks like. Blocks the calling thread for about
// samples * gapMs.
ProcessReading settledReading(int samples = 20, int gapMs = 5);

} // namespace vezedsoak
