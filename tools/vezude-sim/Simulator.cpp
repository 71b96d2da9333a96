/*
 * Builds one simulator from a SimConfig. The variable table and credentials book are filled first,
 * and the request handler and protocol server are built over them. Discovery answers and an update
 * server are added only when the config asks for them. stop takes the parts down in the reverse
 * order of start.
 */
#include "Simulator.h"

#include "vxprotocol/v2/DiscoveryIds.h"

namespace vezudesim {

// The fill calls run inside the initializer list so the handler receives populated tables. This
// works only because m_variables and m_credentials are declared before m_handler.
Simulator::Simulator(const SimConfig &config, Fault fault)
    : m_handler(fill(m_variables, config), fill(m_credentials, config), config.credentialsMode()),
      m_server(m_handler, config.listen, config.port, fault)
{
    if (config.discoveryPort != 0) {
        vxprotocol::v2::DiscoveryAnswer answer;
        answer.uid = config.uid.empty() ? vxprotocol::v2::makeApplicationId(config.appType) : config.uid;
        answer.name = config.appName;
        answer.type = config.appType;
        answer.version = config.appVersion;
        // The announced port is the one the running server reports, not config.port.
        answer.services.push_back({m_server.port(), "vxprotocol", "1.0", 0});
        for (const SimService &service : config.extraServices) {
            answer.services.push_back({service.port, service.protocol, service.version, 0});
        }
        m_discovery = std::make_unique<DiscoveryResponder>(config.listen, config.discoveryPort, std::move(answer));
    }
    if (!config.updateRoot.empty()) {
        m_update =
            std::make_unique<UpdateServer>(config.updateRoot, config.listen, config.updatePort, config.updateFaults);
    }
}

void Simulator::start()
{
    m_server.start();
    if (m_discovery) {
        m_discovery->start();
    }
    if (m_update) {
        m_update->start();
    }
}

void Simulator::stop()
{
    if (m_update) {
        m_update->stop();
    }
    if (m_discovery) {
        m_discovery->stop();
    }
    m_server.stop();
}

VariableTable &Simulator::fill(VariableTable &table, const SimConfig &config)
{
    // Demo variables come first, then the project ones, then each configured variable in file
    // order.
    if (config.demo) {
        table.addDemoVariables();
    }
    if (config.servesProjectVariables()) {
        table.addProjectVariables(config.projectUrls, config.wanHost, config.wanPort);
    }
    for (const SimVariable &variable : config.variables) {
        table.add(variable);
    }
    return table;
}

CredentialsBook &Simulator::fill(CredentialsBook &book, const SimConfig &config)
{
    for (const SimUser &user : config.users) {
        book.addUser(user.name, user.password, user.read, user.write);
    }
    return book;
}

} // namespace vezudesim
