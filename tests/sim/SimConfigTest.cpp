/*
 * Tests the JSON configuration parser and the command-line parsers for services and users. The
 * tests check that each section is read into SimConfig fields and that omitted keys get their
 * defaults. They also check derived answers such as the credentials mode and whether project
 * variables are served, and that bad input throws std::runtime_error with a message naming the
 * offending key or value.
 */
#include "SimConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vezedtest {

using testing::HasSubstr;

TEST(SimConfig, ReadsEverySection)
{
    const vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({
        "listen": "127.0.0.2", "port": 4001, "credentials": "disabled", "demo": false,
        "users": [{"name": "op", "password": "p", "write": false}],
        "project": {"urls": "a|b", "wanHost": "plant.example", "wanPort": 5000},
        "variables": [{"name": "V.x_1", "type": "T_UINTHEX", "rd": 1, "wr": 0, "default": "0x10", "flags": 4}]})");
    EXPECT_EQ(config.listen, "127.0.0.2");
    EXPECT_EQ(config.port, 4001);
    // The mode comes straight from the "credentials" key when it is present.
    EXPECT_EQ(config.credentialsMode(), vezudesim::CredentialsMode::DISABLED);
    EXPECT_FALSE(config.demo);
    ASSERT_EQ(config.users.size(), 1u);
    // "read" is omitted in the JSON yet comes out true, so read access defaults to granted.
    EXPECT_TRUE(config.users[0].read);
    EXPECT_FALSE(config.users[0].write);
    EXPECT_EQ(config.projectUrls, "a|b");
    EXPECT_EQ(config.wanPort, 5000u);
    ASSERT_EQ(config.variables.size(), 1u);
    EXPECT_EQ(config.variables[0].info.getType(), vxbase::T_UINTHEX);
    // "wr": 0 makes the variable read-only; numbers are accepted here alongside the booleans used
    // elsewhere.
    EXPECT_FALSE(config.variables[0].info.isWritable());
    // For T_UINTHEX the default "0x10" is read as hexadecimal, giving 16.
    EXPECT_EQ(config.variables[0].value, vxbase::Variant(std::uint32_t{16}));
    EXPECT_EQ(config.variables[0].info.getFlags(), 4u);
}

TEST(SimConfig, UpdateServerIsOffUnlessARootIsGiven)
{
    const vezudesim::SimConfig defaults = vezudesim::parseSimConfig("{}");
    // An empty root means no update server; a root with port 0 is accepted and the port is kept as
    // 0.
    EXPECT_TRUE(defaults.updateRoot.empty());
    const vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({"update": {"root": "/srv/up", "port": 0}})");
    EXPECT_EQ(config.updateRoot, "/srv/up");
    EXPECT_EQ(config.updatePort, 0);
}

TEST(SimConfig, CredentialsDefaultFollowsTheUsers)
{
    // Without a "credentials" key the mode follows the users: no users gives UNKNOWN, and any user
    // gives REQUIRED.
    EXPECT_EQ(vezudesim::parseSimConfig("{}").credentialsMode(), vezudesim::CredentialsMode::UNKNOWN);
    EXPECT_EQ(vezudesim::parseSimConfig(R"({"users":[{"name":"a","password":"b"}]})").credentialsMode(),
              vezudesim::CredentialsMode::REQUIRED);
}

struct BadConfig {
    std::string json;
    // A substring the error message must contain.
    const char *complaint;
};

TEST(SimConfig, RefusesWhatItCannotServeWithTheReason)
{
    // "[1]" and the unparsable "{" both report "no JSON object". Ports above 65535 and an update
    // port of -1 are refused. "wr" given as the string "yes" is refused, while "users", "update"
    // and "extraServices" of the wrong JSON kind are each named.
    const std::vector<BadConfig> cases = {
        {"[1]", "no JSON object"},
        {"{", "no JSON object"},
        {R"({"port": 70000})", "\"port\""},
        {R"({"credentials": "maybe"})", "required, disabled or unknown"},
        {R"({"variables": [{"name": "bad name"}]})", "bad name"},
        {R"({"variables": [{"name": "v", "type": "T_FLOAT"}]})", "T_FLOAT"},
        {R"({"variables": [{"name": "v", "type": "T_INT", "default": "abc"}]})", "abc"},
        {R"({"variables": [{"name": "v", "type": "T_INT", "min": "5", "wr": "yes"}]})", "\"wr\""},
        {R"({"users": {}})", "\"users\""},
        {R"({"update": []})", "\"update\""},
        {R"({"extraServices": {}})", "\"extraServices\""},
        {R"({"extraServices": [{"protocol": "opcua", "port": 70000}]})", "\"port\""},
        {R"({"update": {"port": -1}})", "\"port\""},
    };
    // Anything other than a runtime_error escapes the loop and fails the test; a case that parses
    // is reported as accepted.
    for (const BadConfig &c : cases) {
        try {
            vezudesim::parseSimConfig(c.json);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.complaint)) << c.json;
        }
    }
}

TEST(SimConfig, ExtraServicesAndTheWanAddress)
{
    const vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({
        "demo": false, "project": {"wanHost": "plant.example", "wanPort": 0},
        "extraServices": [{"protocol": "opcua", "version": "1.0", "port": 4840}, {"protocol": "modbus"}]})");
    ASSERT_EQ(config.extraServices.size(), 2u);
    EXPECT_EQ(config.extraServices[0].protocol, "opcua");
    EXPECT_EQ(config.extraServices[0].version, "1.0");
    EXPECT_EQ(config.extraServices[0].port, 4840);
    // A service's version and port may be omitted, defaulting to "" and 0.
    EXPECT_EQ(config.extraServices[1].version, "");
    EXPECT_EQ(config.extraServices[1].port, 0);
    EXPECT_EQ(config.wanHost, "plant.example");
    EXPECT_EQ(config.wanPort, 0u);
    // A WAN host is enough to serve project variables with the demo off, even with WAN port 0.
    EXPECT_TRUE(config.servesProjectVariables()) << "a WAN host alone is served without the demo";
    EXPECT_FALSE(vezudesim::parseSimConfig(R"({"demo": false})").servesProjectVariables());
}

TEST(SimConfig, ExtraServicesFromTheCommandLine)
{
    // The command-line form is "protocol:version:port".
    const vezudesim::SimService service = vezudesim::parseService("opcua:1.0:4840");
    EXPECT_EQ(service.protocol, "opcua");
    EXPECT_EQ(service.version, "1.0");
    EXPECT_EQ(service.port, 4840);
    // Refused forms: missing fields, empty protocol, non-numeric port, port beyond 65535 and empty
    // port.
    for (const char *bad : {"opcua", "opcua:1.0", ":1.0:4840", "opcua:1.0:port", "opcua:1.0:70000", "opcua:1.0:"}) {
        EXPECT_THROW(vezudesim::parseService(bad), std::runtime_error) << bad;
    }
}

TEST(SimConfig, UsersFromTheCommandLine)
{
    const vezudesim::SimUser user = vezudesim::parseUser("op:secret");
    EXPECT_EQ(user.name, "op");
    EXPECT_EQ(user.password, "secret");
    // "name:password" grants both rights; a third field "r" makes the user read-only, and any
    // other third field is refused.
    EXPECT_TRUE(user.read && user.write);
    EXPECT_THROW(vezudesim::parseUser("op"), std::runtime_error);
    EXPECT_THROW(vezudesim::parseUser("op:p:x"), std::runtime_error);
    const vezudesim::SimUser readOnly = vezudesim::parseUser("viewer:v:r");
    EXPECT_TRUE(readOnly.read);
    EXPECT_FALSE(readOnly.write);
}

} // namespace vezedtest
