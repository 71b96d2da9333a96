#pragma once

#include "vxprotocol/Command.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Message.h"

#include "common/ICommDev.h"
#include "common/StoppedException.h"
#include "common/helpers/Deadline.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vxprotocol {

// One exchange with a server service: the request frame goes out, exactly one response frame
// comes back on the same device. Blocks until the response is complete or the device fails.
// `log` adds one Trace record per direction with the payload text.

// On return `frame` holds the valid response (the request bytes are gone).
void transmit(common::ICommDev &dev, Frame &frame, bool log);

// The same, ended by `deadline` however slowly the answer comes: every receive waits only
// what is left, and once nothing is left the exchange fails with a CommunicationException.
// `now` reads the clock before each wait.
using Now = std::function<common::helpers::Deadline::Clock::time_point()>;
void transmit(common::ICommDev &dev, Frame &frame, bool log, const common::helpers::Deadline &deadline,
              const Now &now = common::helpers::Deadline::Clock::now);

Message transmit(common::ICommDev &dev, const Message &message, bool log);
Message transmit(common::ICommDev &dev, const std::vector<Command> &commands, bool log);
void transmit(common::ICommDev &dev, const std::vector<Command> &query, std::vector<Command> &response, bool log);

// One request and its answer over a fresh TCP connection to `host`:`port`, logged as above.
// Connecting, sending and the whole answer together are bounded by `timeout`: a server that
// trickles its answer out cannot hold the caller longer. `frame` carries both ways and keeps its
// room for the next exchange. The connection is closed on return, also when it throws.
// `stop` (optional) raised from another thread ends the exchange within a few dozen ms, at
// whatever stage it waits, with a common::StoppedException rather than the time-out's
// CommunicationException.
void exchange(const std::string &host, const std::string &port, std::chrono::milliseconds timeout,
              const std::vector<Command> &query, std::vector<Command> &response, Frame &frame,
              const common::StopFlag *stop = nullptr);

} // namespace vxprotocol
