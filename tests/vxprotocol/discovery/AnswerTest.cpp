// Which datagrams a discovery client takes as answers to its query, and what it takes from them.
#include "vxprotocol/v2/DiscoveryAnswer.h"

#include "vxprotocol/api/Keys.h"
#include "vxprotocol/v2/DiscoveryInfo.h"

#include "DiscoveryTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vezedtest {

namespace {

// Query id in the pid@host:port form that makeQueryId produces.
const std::string QUERY_ID = "4321@PANEL:2005";

// An application record with uid, name, type and version children, which every accepted answer
// needs.
const Bytes APP =
    listRecord(api::KEY_APP_INFO, {textRecord(api::KEY_ID, "uid-1"), textRecord(api::KEY_NAME, "plant"),
                                   textRecord(api::KEY_TYPE, "ze-vezude"), textRecord(api::KEY_VERSION, "5.0")});
// The echoed query id; an answer is accepted only when this matches the query's id exactly.
const Bytes ECHO = textRecord(api::KEY_ID, QUERY_ID);

// A service record with TCP port, protocol type and protocol version children.
Bytes service(std::uint16_t port)
{
    return listRecord(api::KEY_SERVICE_INFO,
                      {numberRecord(api::KEY_TCP_PORT, port), textRecord(api::KEY_TYPE, "vxprotocol"),
                       textRecord(api::KEY_VERSION, "1.0")});
}

// Wraps the children in an answer record inside a frame with start marker 0xA5; queries use 0x5A.
Bytes answerFrame(std::initializer_list<Bytes> children)
{
    return frameOf(0xA5, listRecord(api::KEY_INFO_RESPONSE, children));
}

// Returns the parsed answer only if checkAnswer accepts the bytes for queryId.
std::optional<api::klvs::InfoResponse> check(const Bytes &bytes, const std::string &queryId = QUERY_ID)
{
    return vxprotocol::v2::checkAnswer(bytes.data(), bytes.size(), queryId);
}

// On rejection this records the failure and returns an empty info, so the field comparisons still
// run and report.
vxprotocol::v2::DiscoveryInfo infoOf(const Bytes &bytes)
{
    const auto answer = check(bytes);
    if (!answer) {
        ADD_FAILURE() << "the answer was not accepted";
        return {};
    }
    // The address is given separately because it comes from the datagram's sender, not from the
    // answer.
    return vxprotocol::v2::makeDiscoveryInfo(*answer, "192.0.2.7");
}

} // namespace

TEST(DiscoveryAnswerCheck, AcceptsOnlyAWholeAnswerToThisQuery)
{
    struct Case {
        const char *title;
        Bytes bytes;
        bool accepted;
    };
    // A stray byte after the answer record but inside the payload is accepted, while leftover
    // bytes among the children are rejected.
    Bytes trailing = listRecord(api::KEY_INFO_RESPONSE, {APP, ECHO});
    trailing.push_back(0xEE);
    Bytes badChecksum = answerFrame({APP, ECHO});
    // Flipping the lowest bit of the last byte is the bad-checksum case.
    badChecksum.back() ^= 1;
    const std::vector<Case> cases = {
        {"application record and echo", answerFrame({APP, ECHO}), true},
        {"echo first, services, unknown keys", answerFrame({ECHO, service(1), textRecord(99, "?"), APP, service(2)}),
         true},
        {"bytes after the answer record inside the payload", frameOf(0xA5, trailing), true},
        {"start marker of a query", frameOf(0x5A, listRecord(api::KEY_INFO_RESPONSE, {APP, ECHO})), false},
        {"the client's own query",
         frameOf(0x5A, listRecord(api::KEY_INFO_REQUEST, {numberRecord(api::KEY_RESPONSE_PORT, 2005), ECHO})), false},
        {"empty frame", frameOf(0xA5, {}), false},
        {"bad checksum", badChecksum, false},
        {"echo of another query", answerFrame({APP, textRecord(api::KEY_ID, "99@OTHER:2005")}), false},
        {"echo with a character more", answerFrame({APP, textRecord(api::KEY_ID, QUERY_ID + "0")}), false},
        {"echo with a character less", answerFrame({APP, textRecord(api::KEY_ID, QUERY_ID.substr(1))}), false},
        {"no echo", answerFrame({APP}), false},
        {"echo without NUL", answerFrame({APP, rawRecord(api::KEY_ID, textBytes(QUERY_ID))}), false},
        {"no application record", answerFrame({ECHO, service(1)}), false},
        {"invalid application record",
         answerFrame({listRecord(api::KEY_APP_INFO, {rawRecord(api::KEY_NAME, {})}), ECHO}), false},
        {"invalid service record",
         answerFrame({APP, ECHO, listRecord(api::KEY_SERVICE_INFO, {rawRecord(api::KEY_TCP_PORT, {1})})}), false},
        {"answer record without children", answerFrame({}), false},
        {"payload of another key", frameOf(0xA5, listRecord(api::KEY_APP_INFO, {APP, ECHO})), false},
        {"payload shorter than a record header", frameOf(0xA5, {0x00, 0x14, 0x00}), false},
        {"child longer than the rest", answerFrame({APP, ECHO, hexBytes("00 63 00 00 00 09 00 00")}), false},
        {"three bytes left over", answerFrame({APP, ECHO, {1, 2, 3}}), false},
    };
    for (const Case &c : cases) {
        // Only acceptance is checked here; what is taken from an accepted answer is tested below.
        EXPECT_EQ(check(c.bytes).has_value(), c.accepted) << c.title;
    }
}

TEST(DiscoveryAnswerCheck, ResultPointsIntoTheDatagram)
{
    // Three service records, one with port 0, placed around the application record and the echo.
    const Bytes bytes = answerFrame({service(1), APP, service(2), ECHO, service(0)});
    const auto answer = check(bytes);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->serviceCount, 3u);
    // The result holds pointers into bytes rather than copies, so the datagram must outlive it.
    EXPECT_EQ(answer->id.view(), QUERY_ID);
    EXPECT_EQ(static_cast<const void *>(answer->id.text),
              static_cast<const void *>(bytes.data() + bytes.size() - 5 - service(0).size() - ECHO.size() + 6));
    // Counting 9 bytes of frame header and the answer record's 6-byte header reaches the answer's
    // first child.
    EXPECT_EQ(answer->firstService, bytes.data() + 9 + 6) << "first child of the answer";
    // The span covers every child of the answer record, not only the service records, because they
    // may be interleaved with other keys.
    EXPECT_EQ(answer->servicesSize, bytes.size() - 9 - 6 - 5);
}

TEST(DiscoveryInfoTaking, FieldsOfTheApplicationAndItsServices)
{
    struct Case {
        const char *title;
        Bytes bytes;
        vxprotocol::v2::DiscoveryInfo expected;
    };
    // An application record with no children still counts as present and yields empty fields.
    const Bytes bareApp = listRecord(api::KEY_APP_INFO, {});
    const std::vector<Case> cases = {
        {"one service",
         answerFrame({APP, ECHO, service(3001)}),
         {"plant", "ze-vezude", "5.0", "uid-1", "192.0.2.7", {{"3001", "vxprotocol", "1.0", false}}}},
        {"services in order, other keys between them skipped",
         answerFrame({service(3002), APP, ECHO, textRecord(99, "?"), service(3001)}),
         {"plant",
          "ze-vezude",
          "5.0",
          "uid-1",
          "192.0.2.7",
          {{"3002", "vxprotocol", "1.0", false}, {"3001", "vxprotocol", "1.0", false}}}},
        {"port 0 and no port are counted, not listed",
         answerFrame({APP, ECHO, service(0), listRecord(api::KEY_SERVICE_INFO, {textRecord(api::KEY_TYPE, "x")}),
                      service(65535)}),
         {"plant", "ze-vezude", "5.0", "uid-1", "192.0.2.7", {{"65535", "vxprotocol", "1.0", false}}}},
        {"service without protocol children, with flags",
         answerFrame({APP, ECHO,
                      listRecord(api::KEY_SERVICE_INFO,
                                 {numberRecord(api::KEY_TCP_PORT, 7), numberRecord(api::KEY_SERVICE_FLAG, 2)}),
                      listRecord(api::KEY_SERVICE_INFO,
                                 {numberRecord(api::KEY_TCP_PORT, 8), numberRecord(api::KEY_SERVICE_FLAG, 0)})}),
         {"plant", "ze-vezude", "5.0", "uid-1", "192.0.2.7", {{"7", "", "", true}, {"8", "", "", false}}}},
        {"application record without children", answerFrame({bareApp, ECHO}), {"", "", "", "", "192.0.2.7", {}}},
        {"two names: the second wins",
         answerFrame(
             {listRecord(api::KEY_APP_INFO, {textRecord(api::KEY_NAME, "a"), textRecord(api::KEY_NAME, "b")}), ECHO}),
         {"b", "", "", "", "192.0.2.7", {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const vxprotocol::v2::DiscoveryInfo info = infoOf(c.bytes);
        EXPECT_EQ(info.name, c.expected.name);
        EXPECT_EQ(info.type, c.expected.type);
        EXPECT_EQ(info.version, c.expected.version);
        EXPECT_EQ(info.uid, c.expected.uid);
        EXPECT_EQ(info.ip, c.expected.ip);
        EXPECT_EQ(info.services, c.expected.services);
    }
    // cases[2] lists one service but has three service records: serviceCount counts the records,
    // including those with port 0 or no port.
    const auto counted = check(cases[2].bytes);
    ASSERT_TRUE(counted.has_value());
    EXPECT_EQ(counted->serviceCount, 3u);
}

TEST(DiscoveryAnswerBuild, WhatAServerSendsIsWhatTheClientTakes)
{
    // The DiscoveryAnswer fields are uid, name, type, version and services; a nonzero service flag
    // becomes true on the client side.
    const vxprotocol::v2::DiscoveryAnswer answer{
        "vezude-sim.panel.4711",
        "ze-vezude",
        "vezude-sim",
        "5.1.2",
        {{3001, "vxprotocol", "1.0", 0}, {3002, "vxprotocol", "2.0", 1}, {0, "unused", "", 0}}};
    const Bytes bytes = answerBytes(answer, QUERY_ID);
    EXPECT_EQ(bytes[0], 0xA5);
    const auto accepted = check(bytes);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->serviceCount, 3u);
    const vxprotocol::v2::DiscoveryInfo expected{
        "ze-vezude", "vezude-sim",
        "5.1.2",     "vezude-sim.panel.4711",
        "10.0.0.1",  {{"3001", "vxprotocol", "1.0", false}, {"3002", "vxprotocol", "2.0", true}}};
    EXPECT_EQ(vxprotocol::v2::makeDiscoveryInfo(*accepted, "10.0.0.1"), expected);
    // The same bytes are rejected for a query id that differs only in its port.
    EXPECT_FALSE(check(bytes, "4321@PANEL:2006").has_value());
}

TEST(DiscoveryAnswerBuild, SimulatorAnswerByteForByte)
{
    // Application record (uid, name, type, version), echoed id, one service record.
    const Bytes expected = hexBytes("A5 00 00 01 00 00 00 71 CC"
                                    " 00 14 00 00 00 63"
                                    " 00 12 00 00 00 2A"
                                    " 00 0B 00 00 00 09 75 31 00"
                                    " 00 0C 00 00 00 09 6E 31 00"
                                    " 00 0D 00 00 00 09 74 31 00"
                                    " 00 0E 00 00 00 09 76 31 00"
                                    " 00 0B 00 00 00 0C 31 40 48 3A 32 00"
                                    " 00 13 00 00 00 27"
                                    " 00 0F 00 00 00 08 0B B9"
                                    " 00 0D 00 00 00 07 00"
                                    " 00 0E 00 00 00 0A 31 2E 30 00"
                                    " 00 15 00 00 00 08 00 00"
                                    " 33");
    // A service with an empty protocol type; answerBytes yields 4 bytes more than the table, so
    // only the leading part is compared.
    Bytes bytes = answerBytes({"u1", "n1", "t1", "v1", {{3001, "", "1.0", 0}}}, "1@H:2");
    ASSERT_EQ(bytes.size(), expected.size() + 4);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end() - 4), expected);
}

} // namespace vezedtest
