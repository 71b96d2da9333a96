#pragma once

#include "Simulator.h"
#include "TempDir.h"

#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/utils/Cr.h"

#include <boost/filesystem/operations.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace clitest {

// A server asking for a login (operator/secret may read and write, viewer/look only read) with
// four variables of its own, and an update server that publishes one project descriptor and
// answers 404 for everything else. Everything on 127.0.0.1, on ports of its own choosing.
class CliTestServer {
public:
    static constexpr const char *DESCRIPTOR = R"(<?xml version="1.0" encoding="UTF-8"?>
<VeZedProjects Version="1.0">
  <VeZedProject Name="tank" PackageUrl="http://example.invalid/tank-1.2.zip" Version="1.2" Author="Ann" CreationDT="2024-01-02 10:00:00">
    <Comment Lang="en">Tank, first release</Comment>
  </VeZedProject>
  <VeZedProject Name="tank" PackageUrl="http://example.invalid/tank-1.10.zip" Version="1.10" Author="Ann" CreationDT="2024-06-01 10:00:00">
    <Comment Lang="en">Tank with
      alarms</Comment>
    <Comment Lang="de">Tank mit Alarmen</Comment>
  </VeZedProject>
  <VeZedProject Name="pump" PackageUrl="http://example.invalid/pump-2.0.zip" Version="2.0" Author="Bob" CreationDT="2024-03-01 10:00:00">
    <Comment>Pump</Comment>
  </VeZedProject>
  <VeZedProject Name="tank" PackageUrl="http://example.invalid/tank-1.9.zip" Version="1.9" Author="Ann" CreationDT="2024-05-01 10:00:00"/>
</VeZedProjects>
)";

    CliTestServer()
    {
        vezedtest::writeFile(m_files.file("projects.xml"), DESCRIPTOR);
        vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({
            "demo": false,
            "variables": [
                {"name": "T1", "type": "T_INT", "min": "0", "max": "100", "default": "20", "group": "hall"},
                {"name": "RO", "type": "T_STRING", "wr": false, "default": "x;y", "group": "hall"},
                {"name": "Mask", "type": "T_UINTHEX", "default": "31", "group": "io"},
                {"name": "Text", "type": "T_STRING", "default": "a\u001b[31mb", "group": "io"}
            ]})");
        config.port = 0;
        config.discoveryPort = 0;
        config.users = {{"operator", "secret", true, true}, {"viewer", "look", true, false}};
        config.updateRoot = m_files.path().string();
        config.updatePort = 0;
        m_simulator = std::make_unique<vezudesim::Simulator>(config);
        m_simulator->start();
        makeProfile("good", "operator", "secret");
        makeProfile("wrong", "operator", "guess");
    }
    ~CliTestServer() { m_simulator->stop(); }

    std::string address() const { return "127.0.0.1:" + std::to_string(m_simulator->port()); }
    std::string descriptorUrl() const { return m_simulator->updateServer()->url("/projects.xml"); }
    std::string missingDescriptorUrl() const { return m_simulator->updateServer()->url("/nothing-here.xml"); }
    std::string profile(const std::string &name) const { return (m_files.path() / "profiles" / name).string(); }
    std::uint64_t exchanges() const { return m_simulator->server().exchanges(); }
    vezudesim::VariableTable &variables() { return m_simulator->variables(); }

    // A port on 127.0.0.1 where nothing listens. The socket stays bound, never listening, for
    // the program's life: a connection to it is refused, and no test running beside this one
    // can take the port, as one could once it was closed.
    static std::string closedAddress()
    {
        static const int held = [] {
            const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(probe, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
            return probe;
        }();
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        ::getsockname(held, reinterpret_cast<sockaddr *>(&address), &length);
        return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

private:
    // A profile folder as the panel writes it: the user and the scrambled digest.
    void makeProfile(const std::string &name, const std::string &user, const std::string &password)
    {
        const boost::filesystem::path directory = m_files.path() / "profiles" / name;
        boost::filesystem::create_directories(directory);
        vezedtest::writeFile((directory / "profcfg.qml").string(),
                             "import VeZED\n\nProfileConfig {\n  vxServerUserName: \"" + user +
                                 "\"\n  vxServerEncryptedPassword: \"" +
                                 common::helpers::encrypt(vxprotocol::utils::Cr::ep(password)) + "\"\n}\n");
    }

    vezedtest::TempDir m_files;
    std::unique_ptr<vezudesim::Simulator> m_simulator;
};

} // namespace clitest
