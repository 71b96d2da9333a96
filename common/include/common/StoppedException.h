#pragma once

#include "common/Exceptions.h"

#include <atomic>

namespace common {

// Raised from another thread to give up a blocking operation that was handed it. Whoever waits
// looks at it between waits short enough that the giving up follows within a fraction of a
// second.
using StopFlag = std::atomic<bool>;

// A stop flag cut the operation short: it was given up, nothing failed. Not a
// CommunicationException, so it is never taken for a fault of the peer or for a time-out.
class StoppedException : public Exception {
public:
    using Exception::Exception;
};

} // namespace common
