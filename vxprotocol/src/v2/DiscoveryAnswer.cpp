/*
 * Writes and reads the discovery answer frame. buildAnswer nests the application record and one
 * record per service inside an info-response record, then frames it. checkAnswer accepts a frame
 * only when it is a valid non-query frame carrying an info response that echoes the expected query
 * id.
 */
#include "vxprotocol/v2/DiscoveryAnswer.h"

#include "vxprotocol/api/FrameWriter.h"
#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvWriter.h"

namespace vxprotocol::v2 {

// Layout: info response { app info { id, name, type, version }, query id, service info per service
// }. The query id lies outside the app record, so two KEY_ID keys sit at different depths. The
// result is false when the finished buffer does not parse as a frame.
bool buildAnswer(Frame &frame, const DiscoveryAnswer &answer, const std::string &queryId)
{
    std::vector<std::uint8_t> &buffer = frame.getBuffer();
    api::beginFrame(buffer, api::FrameBase::ANSWER_START);
    api::KlvWriter writer(buffer);
    const std::size_t response = writer.open(api::KEY_INFO_RESPONSE);
    const std::size_t app = writer.open(api::KEY_APP_INFO);
    writer.addText(api::KEY_ID, answer.uid);
    writer.addText(api::KEY_NAME, answer.name);
    writer.addText(api::KEY_TYPE, answer.type);
    writer.addText(api::KEY_VERSION, answer.version);
    writer.close(app);
    writer.addText(api::KEY_ID, queryId);
    for (const DiscoveryAnswer::Service &service : answer.services) {
        const std::size_t record = writer.open(api::KEY_SERVICE_INFO);
        writer.addUint16(api::KEY_TCP_PORT, service.tcpPort);
        writer.addText(api::KEY_TYPE, service.protocol);
        writer.addText(api::KEY_VERSION, service.protocolVersion);
        writer.addUint16(api::KEY_SERVICE_FLAG, service.flag);
        writer.close(record);
    }
    writer.close(response);
    api::endFrame(buffer);
    return frame.rebuildDescriptor();
}

std::optional<api::klvs::InfoResponse> checkAnswer(const std::uint8_t *data, std::size_t size, std::string_view queryId)
{
    api::FrameBase frame;
    frame.init(data, size);
    // Queries, the client's own coming back through the broadcast among them, start with the
    // query marker; an empty frame cannot hold an answer.
    if (!frame.valid || frame.length <= api::FrameBase::MIN_SIZE || frame.startMarker == api::FrameBase::QUERY_START) {
        return std::nullopt;
    }
    api::klvs::InfoResponse response(frame.payload(), frame.payloadSize());
    // Matching the echoed id drops answers to other clients' queries that arrive on the same
    // broadcast port.
    if (!response.isValid() || !response.appInfo.isValid() || !response.id.valid || response.id.view() != queryId) {
        return std::nullopt;
    }
    return response;
}

} // namespace vxprotocol::v2
