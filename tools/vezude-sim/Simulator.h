#pragma once

#include "CredentialsBook.h"
#include "ProtocolServer.h"
#include "RequestHandler.h"
#include "SimConfig.h"
#include "VariableTable.h"

namespace vezudesim {

// One simulated ze-vezude: its variables, users and protocol service. Tests run it in
// process; the vezude-sim program runs it until a signal.
class Simulator {
public:
    explicit Simulator(const SimConfig &config, Fault fault = Fault::NONE);

    void start() { m_server.start(); }
    void stop() { m_server.stop(); }

    std::uint16_t port() const { return m_server.port(); }
    VariableTable &variables() { return m_variables; }
    const ProtocolServer &server() const { return m_server; }

private:
    static VariableTable &fill(VariableTable &table, const SimConfig &config);
    static CredentialsBook &fill(CredentialsBook &book, const SimConfig &config);

    VariableTable m_variables;
    CredentialsBook m_credentials;
    RequestHandler m_handler;
    ProtocolServer m_server;
};

} // namespace vezudesim
