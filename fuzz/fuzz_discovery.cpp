// Discovery datagrams come from anyone on the network. Whatever the bytes, the frame check,
// the record parsers and the answer check stay inside the datagram and agree with each other,
// and an accepted answer survives being written out again unchanged.
#include "vxprotocol/api/AppInfo.h"
#include "vxprotocol/api/FrameBase.h"
#include "vxprotocol/api/FrameWriter.h"
#include "vxprotocol/api/InfoRequest.h"
#include "vxprotocol/api/InfoResponse.h"
#include "vxprotocol/api/ServiceInfo.h"
#include "vxprotocol/v2/DiscoveryAnswer.h"
#include "vxprotocol/v2/DiscoveryInfo.h"
#include "vxprotocol/v2/DiscoveryQuery.h"
#include "vxprotocol/v2/Frame.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The query id the seed answers echo.
constexpr std::string_view SEED_QUERY_ID = "4321@PANEL:2005";

void require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

bool inside(const void *pointer, std::size_t count, const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = static_cast<const std::uint8_t *>(pointer);
    return bytes >= data && count <= size && bytes - data <= static_cast<std::ptrdiff_t>(size - count);
}

void requireTextInside(const api::KlvText &text, const std::uint8_t *data, std::size_t size)
{
    if (text.valid) {
        require(inside(text.text, text.textSize + 1, data, size));
        require(text.text[text.textSize] == '\0');
    }
}

// An accepted answer, written again from what was taken out of it, reads back the same.
void requireRoundTrip(const vxprotocol::v2::DiscoveryInfo &info, std::string_view queryId)
{
    vxprotocol::v2::DiscoveryAnswer answer{info.uid, info.name, info.type, info.version, {}};
    for (const auto &service : info.services) {
        std::uint16_t port = 0;
        const auto [end, error] =
            std::from_chars(service.tcpPort.data(), service.tcpPort.data() + service.tcpPort.size(), port);
        require(error == std::errc() && end == service.tcpPort.data() + service.tcpPort.size() && port != 0);
        answer.services.push_back(
            {port, service.protocol, service.protocolVersion, static_cast<std::uint16_t>(service.flag ? 1 : 0)});
    }
    vxprotocol::v2::Frame frame;
    require(vxprotocol::v2::buildAnswer(frame, answer, std::string(queryId)));
    const auto again = vxprotocol::v2::checkAnswer(frame.getBytes().data(), frame.getBytes().size(), queryId);
    require(again.has_value());
    require(vxprotocol::v2::makeDiscoveryInfo(*again, info.ip) == info);
}

void checkDatagram(const std::uint8_t *data, std::size_t size)
{
    api::FrameBase frame;
    frame.init(data, size);
    require(!(frame.valid && frame.corrupted));
    if (frame.valid) {
        require(frame.length == size && size >= api::FrameBase::MIN_SIZE);
    }

    const auto seedAnswer = vxprotocol::v2::checkAnswer(data, size, SEED_QUERY_ID);
    if (seedAnswer) {
        require(frame.valid && frame.startMarker == api::FrameBase::ANSWER_START);
        require(seedAnswer->id.view() == SEED_QUERY_ID);
    }

    // Whatever id the answer echoes, taken as our own, lets every answer reach the copying step.
    if (frame.valid && frame.payloadSize() >= api::Klv::HEADER_SIZE) {
        const api::klvs::InfoResponse response(frame.payload(), frame.payloadSize());
        if (response.isValid()) {
            require(inside(response.klv.data, response.klv.length, data, size));
            requireTextInside(response.id, data, size);
            requireTextInside(response.appInfo.name, data, size);
            if (response.firstService != nullptr) {
                require(inside(response.firstService, response.servicesSize, data, size));
            }
        }
        if (response.isValid() && response.id.valid) {
            const std::string queryId(response.id.view());
            const auto answer = vxprotocol::v2::checkAnswer(data, size, queryId);
            require(answer.has_value() ==
                    (frame.startMarker == api::FrameBase::ANSWER_START && response.appInfo.isValid()));
            if (answer) {
                const vxprotocol::v2::DiscoveryInfo info = vxprotocol::v2::makeDiscoveryInfo(*answer, "192.0.2.1");
                require(info.services.size() <= answer->serviceCount);
                requireRoundTrip(info, queryId);
            }
        }
    }

    const auto query = vxprotocol::v2::readQuery(data, size);
    if (query) {
        require(frame.valid && frame.startMarker == api::FrameBase::QUERY_START);
        vxprotocol::v2::Frame rebuilt;
        require(vxprotocol::v2::buildQuery(rebuilt, query->responsePort, query->queryId));
        require(vxprotocol::v2::readQuery(rebuilt.getBytes().data(), rebuilt.getBytes().size()) == query);
    }
}

// The record parsers on their own, as they meet records nested anywhere.
void checkRecords(const std::uint8_t *data, std::size_t size)
{
    const api::klvs::AppInfo app(data, size);
    if (app.isValid()) {
        require(inside(app.klv.data, app.klv.length, data, size));
        requireTextInside(app.uid, data, size);
        requireTextInside(app.type, data, size);
        requireTextInside(app.version, data, size);
        requireTextInside(app.name, data, size);
    }
    const api::klvs::ServiceInfo service(data, size);
    if (service.isValid()) {
        require(inside(service.klv.data, service.klv.length, data, size));
        require(!service.port.valid || service.port.length == 8);
        requireTextInside(service.protocol, data, size);
        requireTextInside(service.protocolVersion, data, size);
    }
    const api::klvs::InfoRequest request(data, size);
    if (request.isValid()) {
        requireTextInside(request.id, data, size);
    }
    const api::klvs::InfoResponse response(data, size);
    if (response.isValid()) {
        require(response.klv.length > api::Klv::HEADER_SIZE);
        requireTextInside(response.id, data, size);
    }
}

// A stream split into pieces: the assembled frame is valid exactly when the buffer checks so.
void checkStream(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return;
    }
    const std::size_t piece = (data[0] % 16) + 1;
    vxprotocol::v2::Frame frame;
    for (std::size_t offset = 1; offset < size; offset += piece) {
        const std::size_t count = std::min(piece, size - offset);
        const bool complete = frame.push(data + offset, count);
        require(complete == frame.getFrameDesc().has_value());
        if (complete) {
            const vxprotocol::v2::Frame copy(frame);
            require(copy.getFrameDesc().has_value() && copy.getFrameDesc()->data == copy.getBytes().data());
        }
    }
}

// Random bytes almost never carry the right checksum. Framing the input's payload afresh lets
// every mutation inside a frame reach the answer check and the copying step; the frame is
// copied to a buffer of its exact size so that a read past its end is caught.
void checkReframed(const std::uint8_t *data, std::size_t size)
{
    if (size < api::FrameBase::MIN_SIZE) {
        return;
    }
    std::vector<std::uint8_t> framed;
    api::beginFrame(framed, data[0] == api::FrameBase::QUERY_START ? api::FrameBase::QUERY_START
                                                                   : api::FrameBase::ANSWER_START);
    framed.insert(framed.end(), data + api::FrameBase::HEADER_SIZE, data + size - api::FrameBase::TRAILER_SIZE);
    api::endFrame(framed);
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[framed.size()]);
    std::memcpy(exact.get(), framed.data(), framed.size());
    checkDatagram(exact.get(), framed.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkDatagram(data, size);
    checkReframed(data, size);
    if (size > api::FrameBase::HEADER_SIZE) {
        checkRecords(data + api::FrameBase::HEADER_SIZE, size - api::FrameBase::HEADER_SIZE);
    }
    checkRecords(data, size);
    checkStream(data, size);
    return 0;
}
