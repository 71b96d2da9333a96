#pragma once

#include "ProtocolServer.h"

#include <array>
#include <cstddef>

namespace vezedsoak {

// One way the server misbehaves for a while: one of the simulator's faults, or the service
// stopped and started again on the same port.
struct SoakFault {
    const char *name;
    vezudesim::Fault fault;
    bool serverStopped;
};

// Taken in turn, one every fault period.
inline constexpr std::array<SoakFault, 7> SOAK_FAULTS{{
    {"close-early", vezudesim::Fault::CLOSE_EARLY, false},
    {"garbage", vezudesim::Fault::GARBAGE, false},
    {"overlong", vezudesim::Fault::OVERLONG, false},
    {"silent", vezudesim::Fault::SILENT, false},
    {"huge", vezudesim::Fault::HUGE, false},
    {"trickle", vezudesim::Fault::TRICKLE, false},
    {"stop-and-restart", vezudesim::Fault::NONE, true},
}};

} // namespace vezedsoak
