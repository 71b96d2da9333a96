#pragma once

#include "CredentialsBook.h"
#include "VariableTable.h"

#include "vxprotocol/Command.h"

#include <string>
#include <vector>

namespace vezudesim {

// How the server treats the "credentials" command.
enum class CredentialsMode {
    REQUIRED, // every operation needs a fresh salted proof
    DISABLED, // the command is known but switched off: "credentials_disabled"
    UNKNOWN,  // the server does not know the command: "no_command=credentials"
};

// Answers one request message with one response message, as a ze-vezude service does.
class RequestHandler {
public:
    RequestHandler(VariableTable &variables, CredentialsBook &credentials, CredentialsMode mode);

    std::string handle(std::string_view request);

private:
    void runOperation(const vxprotocol::Command &command, const CredentialsBook::User *user,
                      std::vector<vxprotocol::Command> &answer, std::vector<vxprotocol::Expression> &errors);

    VariableTable &m_variables;
    CredentialsBook &m_credentials;
    CredentialsMode m_mode;
};

} // namespace vezudesim
