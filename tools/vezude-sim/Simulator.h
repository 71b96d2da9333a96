#pragma once

#include "CredentialsBook.h"
#include "DiscoveryResponder.h"
#include "ProtocolServer.h"
#include "RequestHandler.h"
#include "SimConfig.h"
#include "UpdateServer.h"
#include "VariableTable.h"

#include <memory>

namespace vezudesim {

// One simulated ze-vezude: its variables, users, protocol service and, unless its port is 0,
// its discovery answers; with an update root also the web server of its project files. Tests run it in process; the
// vezude-sim program runs it until a signal.
class Simulator {
public:
    explicit Simulator(const SimConfig &config, Fault fault = Fault::NONE);

    void start();
    void stop();

    std::uint16_t port() const { return m_server.port(); }
    VariableTable &variables() { return m_variables; }
    const ProtocolServer &server() const { return m_server; }
    // Null when discovery is off.
    const DiscoveryResponder *discovery() const { return m_discovery.get(); }
    // Null without an update root.
    UpdateServer *updateServer() { return m_update.get(); }

private:
    static VariableTable &fill(VariableTable &table, const SimConfig &config);
    static CredentialsBook &fill(CredentialsBook &book, const SimConfig &config);

    VariableTable m_variables;
    CredentialsBook m_credentials;
    RequestHandler m_handler;
    ProtocolServer m_server;
    std::unique_ptr<DiscoveryResponder> m_discovery;
    std::unique_ptr<UpdateServer> m_update;
};

} // namespace vezudesim
