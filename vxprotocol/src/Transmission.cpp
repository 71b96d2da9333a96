/*
 * Sends a framed request over a communication device and reads the framed answer into the same
 * Frame, optionally logging both payloads masked at trace level. sendAll repeats sendData until
 * every byte is out. receiveFrame and receiveFrameBy fill the frame through its Receiver in chunks
 * of 1024 until it reports a complete frame. The deadline versions check one shared Deadline
 * before each send piece and size each receive wait to the time it still allows. Because the
 * answer replaces the request in the frame, the request payload is logged before receiving starts.
 */
#include "vxprotocol/Transmission.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/helpers/SecretMask.h"
#include "common/network/NetworkAddress.h"
#include "common/network/TcpClient.h"
#include "vxprotocol/Walk.h"

#include <algorithm>

namespace vxprotocol {

namespace {

constexpr int RECEIVE_CHUNK_SIZE = 1024;
// MAC sent by the message-based transmit overloads, with every byte zero.
const std::vector<std::uint8_t> ZERO_MAC(Frame::MAC_SIZE, 0);

// `beforePiece` (may be empty) gets the count sent so far before each piece and may throw.
void sendAll(common::ICommDev &dev, const std::vector<std::uint8_t> &bytes,
             const std::function<void(std::size_t)> &beforePiece = {})
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (beforePiece) {
            beforePiece(sent);
        }
        const std::size_t remaining = bytes.size() - sent;
        const int result = dev.sendData(bytes.data() + sent, static_cast<int>(remaining));
        // Zero counts as failure as well as negative values, so the loop cannot spin without
        // progress.
        if (result < 1) {
            COMMON_THROW(common::CommunicationException, dev.getDescription(),
                         ": sending data error, chunk send result: ", result, ", expected up to: ", remaining);
        }
        sent += static_cast<std::size_t>(result);
    }
}

void receiveFrame(common::ICommDev &dev, Frame &frame)
{
    // Getting the receiver resets frame, dropping the request bytes just sent.
    Frame::Receiver receiver = frame.getReceiver();
    for (;;) {
        std::uint8_t *chunk = receiver.allocateChunk(RECEIVE_CHUNK_SIZE);
        const int result = dev.receiveAnyData(chunk, RECEIVE_CHUNK_SIZE);
        if (result < 1) {
            // The unused chunk is given back before throwing, so the frame holds only bytes really
            // received.
            receiver.commitChunk(0);
            COMMON_THROW(common::CommunicationException, dev.getDescription(),
                         ": receiving data error, chunk receive result: ", result,
                         ", expected up to: ", RECEIVE_CHUNK_SIZE);
        }
        if (receiver.commitChunk(static_cast<std::size_t>(result))) {
            return;
        }
    }
}

void receiveFrameBy(common::ICommDev &dev, Frame &frame, const common::helpers::Deadline &deadline, const Now &now)
{
    Frame::Receiver receiver = frame.getReceiver();
    for (;;) {
        // wait is the time the deadline still allows; at zero or less no read is tried and the
        // timeout error below is raised.
        const int wait = deadline.waitAt(now());
        int result = 0;
        if (wait > 0) {
            std::uint8_t *chunk = receiver.allocateChunk(RECEIVE_CHUNK_SIZE);
            result = dev.receiveAnyData(chunk, RECEIVE_CHUNK_SIZE, wait);
            if (result > 0) {
                if (receiver.commitChunk(static_cast<std::size_t>(result))) {
                    return;
                }
                continue;
            }
            // A zero or negative result gives the whole chunk back.
            receiver.commitChunk(0);
        }
        // A negative result is a device error, while zero or no time left falls through to the
        // timeout error.
        if (result < 0) {
            COMMON_THROW(common::CommunicationException, dev.getDescription(),
                         ": receiving data error, chunk receive result: ", result,
                         ", expected up to: ", RECEIVE_CHUNK_SIZE);
        }
        // Nothing came in what was left: the whole exchange has had its time.
        COMMON_THROW(common::CommunicationException, dev.getDescription(), ": no complete answer within the ",
                     deadline.budget().count(), " ms the exchange may take (", frame.getFrame().size(),
                     " bytes received)");
    }
}

void logPayload(common::ICommDev &dev, const char *direction, std::string_view payload)
{
    // The threshold is checked first so the payload is not masked at all when trace logging is
    // off.
    if (common::Log::getThreshold() <= common::LogLevel::Trace) {
        common::Log(common::LogLevel::Trace)
            << dev.getDescription() << direction << common::helpers::SecretMask::masked(payload);
    }
}

} // namespace

void transmit(common::ICommDev &dev, Frame &frame, bool log)
{
    sendAll(dev, frame.getFrame());
    if (log) {
        // Logged now, because receiving replaces the request in frame.
        logPayload(dev, " >> ", frame.getMessageView());
    }
    receiveFrame(dev, frame);
    if (log) {
        logPayload(dev, " << ", frame.getMessageView());
    }
}

void transmit(common::ICommDev &dev, Frame &frame, bool log, const common::helpers::Deadline &deadline, const Now &now)
{
    const std::vector<std::uint8_t> &bytes = frame.getFrame();
    // A send waits at most the device's own time-out; a peer that takes nothing in is stopped
    // before the next piece.
    sendAll(dev, bytes, [&](std::size_t sent) {
        if (deadline.passedAt(now())) {
            COMMON_THROW(common::CommunicationException, dev.getDescription(), ": request not sent within the ",
                         deadline.budget().count(), " ms the exchange may take (", sent, " of ", bytes.size(),
                         " bytes sent)");
        }
    });
    if (log) {
        logPayload(dev, " >> ", frame.getMessageView());
    }
    receiveFrameBy(dev, frame, deadline, now);
    if (log) {
        logPayload(dev, " << ", frame.getMessageView());
    }
}

Message transmit(common::ICommDev &dev, const Message &message, bool log)
{
    // The frame carries the zero MAC and a cleared flag; afterwards it holds the answer, whose
    // message is returned.
    Frame frame(std::string_view(message.rawMessage()), ZERO_MAC, false);
    transmit(dev, frame, log);
    return frame.getMessage();
}

Message transmit(common::ICommDev &dev, const std::vector<Command> &commands, bool log)
{
    return transmit(dev, Message(commands), log);
}

void transmit(common::ICommDev &dev, const std::vector<Command> &query, std::vector<Command> &response, bool log)
{
    const Message answer = transmit(dev, Message(query), log);
    // response is cleared only after the exchange succeeds, so a throw leaves it as it was.
    response.clear();
    answer.getCommands(response);
}

void exchange(const std::string &host, const std::string &port, std::chrono::milliseconds timeout,
              const std::vector<Command> &query, std::vector<Command> &response, Frame &frame,
              const common::StopFlag *stop)
{
    using Clock = common::helpers::Deadline::Clock;
    // The deadline starts before the client is created, so connecting counts against timeout too.
    const common::helpers::Deadline deadline(timeout, Clock::now());
    // The client's own waits look at the flag: every wait of the exchange is one of them.
    common::network::TcpClient client(host, port, std::max(deadline.waitAt(Clock::now()), 1), stop);
    const Message message(query);
    // The request carries the MAC of the client's own socket, as getMac gives it.
    frame.reset(message.rawMessageView(), common::network::getMac(client.getSocket()), false);
    transmit(client, frame, true, deadline);
    // Filled only after the answer has arrived and passed the frame checks; the caller's frame
    // still holds that answer afterwards.
    response.clear();
    walkThroughCommands(frame, [&response](std::string_view, std::string_view command) {
        response.emplace_back(std::string(command));
        return true;
    });
}

} // namespace vxprotocol
