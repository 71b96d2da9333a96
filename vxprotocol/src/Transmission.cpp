#include "vxprotocol/Transmission.h"

#include "common/Exceptions.h"
#include "common/Log.h"

namespace vxprotocol {

namespace {

constexpr int RECEIVE_CHUNK_SIZE = 1024;
const std::vector<std::uint8_t> ZERO_MAC(Frame::MAC_SIZE, 0);

void sendAll(common::ICommDev &dev, const std::vector<std::uint8_t> &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const std::size_t remaining = bytes.size() - sent;
        const int result = dev.sendData(bytes.data() + sent, static_cast<int>(remaining));
        if (result < 1) {
            COMMON_THROW(common::CommunicationException, dev.getDescription(),
                         ": sending data error, chunk send result: ", result, ", expected up to: ", remaining);
        }
        sent += static_cast<std::size_t>(result);
    }
}

void receiveFrame(common::ICommDev &dev, Frame &frame)
{
    Frame::Receiver receiver = frame.getReceiver();
    for (;;) {
        std::uint8_t *chunk = receiver.allocateChunk(RECEIVE_CHUNK_SIZE);
        const int result = dev.receiveAnyData(chunk, RECEIVE_CHUNK_SIZE);
        if (result < 1) {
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

void logPayload(common::ICommDev &dev, const char *direction, std::string_view payload)
{
    if (common::Log::getThreshold() <= common::LogLevel::Trace) {
        common::Log(common::LogLevel::Trace) << dev.getDescription() << direction << payload;
    }
}

} // namespace

void transmit(common::ICommDev &dev, Frame &frame, bool log)
{
    sendAll(dev, frame.getFrame());
    if (log) {
        logPayload(dev, " >> ", frame.getMessageView());
    }
    receiveFrame(dev, frame);
    if (log) {
        logPayload(dev, " << ", frame.getMessageView());
    }
}

Message transmit(common::ICommDev &dev, const Message &message, bool log)
{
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
    response.clear();
    answer.getCommands(response);
}

} // namespace vxprotocol
