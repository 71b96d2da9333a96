#pragma once

#include "Login.h"
#include "ServerAddress.h"

#include "vxprotocol/Command.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vezedcli {

// The exchanges of one run with one server, as the panel makes them: a fresh TCP connection
// per request, each bounded as a whole by the time-out, and with a login the salted proof in
// front of every operation (the salt fetched first when none is known; the next one comes
// with each answer).
class ServerSession {
public:
    using Commands = std::vector<vxprotocol::Command>;

    ServerSession(ServerAddress address, int timeoutMs, std::optional<Login> login);

    // Sends `operation` and returns the answer's commands. Throws CliError: communication when
    // the exchange fails or the answer lacks a command named `responseName`; login refused
    // when the server refuses the login or the user's access to the operation.
    Commands request(const vxprotocol::Command &operation, std::string_view responseName);

    // After a failed exchange the next one starts with a fresh salt, as in the panel.
    void forgetSalt();

    const ServerAddress &address() const { return m_address; }

private:
    void transmit(const Commands &query, Commands &response);
    void fetchSalt();
    // Keeps a new salt, drops the login for a server without credentials, refuses otherwise.
    void judgeCredentials(const Commands &query, const Commands &response, const std::string &operation);

    ServerAddress m_address;
    int m_timeoutMs;
    std::optional<Login> m_login;
    // Empty: to be fetched before the next operation.
    std::string m_salt;
};

} // namespace vezedcli
