#pragma once

#include "CredentialsBook.h"
#include "VariableTable.h"

#include "vxprotocol/Command.h"

#include <functional>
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

    // Sees every request and may rewrite its response. Set before the server starts; tests
    // use it to watch a client's traffic and to answer with values of a wrong form.
    using Tap = std::function<void(std::string_view request, std::string &response)>;
    void setTap(Tap tap) { m_tap = std::move(tap); }

private:
    std::string answer(std::string_view request);

    void runOperation(const vxprotocol::Command &command, const CredentialsBook::User *user,
                      std::vector<vxprotocol::Command> &answer, std::vector<vxprotocol::Expression> &errors);

    VariableTable &m_variables;
    CredentialsBook &m_credentials;
    CredentialsMode m_mode;
    Tap m_tap;
};

} // namespace vezudesim
