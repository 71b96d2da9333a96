/*
 * Builds and parses the discovery query frame: an info-request record holding the response port
 * and an optional query id, framed with the query start marker.
 */
#include "vxprotocol/v2/DiscoveryQuery.h"

#include "vxprotocol/api/FrameWriter.h"
#include "vxprotocol/api/InfoRequest.h"
#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvWriter.h"

namespace vxprotocol::v2 {

bool buildQuery(Frame &frame, std::uint16_t responsePort, const std::string &queryId)
{
    std::vector<std::uint8_t> &buffer = frame.getBuffer();
    api::beginFrame(buffer, api::FrameBase::QUERY_START);
    api::KlvWriter writer(buffer);
    const std::size_t request = writer.open(api::KEY_INFO_REQUEST);
    writer.addUint16(api::KEY_RESPONSE_PORT, responsePort);
    // An empty id is left out instead of written as empty text; readQuery then yields an empty id
    // too.
    if (!queryId.empty()) {
        writer.addText(api::KEY_ID, queryId);
    }
    writer.close(request);
    api::endFrame(buffer);
    return frame.rebuildDescriptor();
}

std::optional<DiscoveryQuery> readQuery(const std::uint8_t *data, std::size_t size)
{
    api::FrameBase frame;
    frame.init(data, size);
    // Only query-marked frames are read, so answers and other frames on the port yield nothing.
    if (!frame.valid || frame.startMarker != api::FrameBase::QUERY_START) {
        return std::nullopt;
    }
    const api::klvs::InfoRequest request(frame.payload(), frame.payloadSize());
    if (!request.isValid() || !request.responsePort.valid) {
        return std::nullopt;
    }
    return DiscoveryQuery{request.responsePort.number, std::string(request.id.view())};
}

} // namespace vxprotocol::v2
