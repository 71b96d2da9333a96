#include "Simulator.h"

namespace vezudesim {

Simulator::Simulator(const SimConfig &config, Fault fault)
    : m_handler(fill(m_variables, config), fill(m_credentials, config), config.credentialsMode()),
      m_server(m_handler, config.listen, config.port, fault)
{
}

VariableTable &Simulator::fill(VariableTable &table, const SimConfig &config)
{
    if (config.demo) {
        table.addDemoVariables(config.projectUrls, config.wanHost, config.wanPort);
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
