/*
 * Builds the simulator's service for a soak. A generated configuration with the soak user and one
 * integer variable per index fills the variable table and the credentials, and the handler is
 * built over them. start and stop then make and drop the listening service around that one
 * handler. Every handled request passes through a counting wrapper before it reaches the tap, and
 * the port taken at the first start is asked for again on every later start.
 */
#include "SoakServer.h"

#include "SoakNames.h"

#include "SimConfig.h"

#include <string>

namespace vezedsoak {

namespace {

std::string configuration(std::size_t variables)
{
    std::string json = std::string(R"({"demo": false, "users": [{"name": ")") + SOAK_USER + R"(", "password": ")" +
                       SOAK_PASSWORD + R"("}], "variables": [)";
    for (std::size_t i = 0; i < variables; ++i) {
        json += (i == 0 ? "" : ",");
        // Each variable's range starts at 0, and the run's written values count up from 1.
        json += R"({"name": ")" + soakVariableName(i) +
                R"(", "type": "T_INT", "min": "0", "max": "2000000000", "default": "0"})";
    }
    return json + "]}";
}

vezudesim::SimConfig fillFrom(const std::string &json, vezudesim::VariableTable &variables,
                              vezudesim::CredentialsBook &credentials)
{
    vezudesim::SimConfig config = vezudesim::parseSimConfig(json);
    for (const auto &variable : config.variables) {
        variables.add(variable);
    }
    for (const auto &user : config.users) {
        credentials.addUser(user.name, user.password, user.read, user.write);
    }
    return config;
}

} // namespace

// fillFrom runs inside the handler's initializer, so the table and credentials, declared before
// the handler, are filled before it is built.
SoakServer::SoakServer(std::size_t variables, vezudesim::RequestHandler::Tap tap)
    : m_handler(m_variables, m_credentials,
                fillFrom(configuration(variables), m_variables, m_credentials).credentialsMode()),
      m_tap(std::move(tap))
{
    m_handler.setTap([this](std::string_view request, std::string &response) {
        ++m_handled;
        m_tap(request, response);
    });
}

SoakServer::~SoakServer()
{
    stop();
}

void SoakServer::start(vezudesim::Fault fault)
{
    // The old service lets go of the port before the new one takes it.
    stop();
    m_server = std::make_unique<vezudesim::ProtocolServer>(m_handler, "127.0.0.1", m_port, fault);
    // After the first start this keeps the port the service took, which every later start asks
    // for.
    m_port = m_server->port();
    m_server->start();
}

void SoakServer::stop()
{
    m_server.reset();
}

} // namespace vezedsoak
