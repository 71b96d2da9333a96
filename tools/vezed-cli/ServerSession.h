#pragma once

#include "Login.h"
#include "ServerAddress.h"
#include "StopSignals.h"

#include "vxprotocol/Command.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vezedcli {

// The exchanges of one run with one server, as the panel makes them: a fresh TCP connection
// per request, each bounded as a whole by the time-out, and with a login the salted proof in
// front of every operation (the salt fetched first when none is known; the next one comes
// with each answer). While a session lives, SIGINT and SIGTERM end the exchange under way
// within 50 ms (StopSignals).
class ServerSession {
public:
    using Commands = std::vector<vxprotocol::Command>;

    ServerSession(ServerAddress address, int timeoutMs, std::optional<Login> login);
    ~ServerSession();
    ServerSession(ServerSession &&) noexcept;
    ServerSession &operator=(ServerSession &&) noexcept;

    // Sends `operation` and returns the answer's commands. Throws CliError: communication when
    // the exchange fails or the answer lacks a command named `responseName`; login refused
    // when the server refuses the login or the user's access to the operation; interrupted or
    // terminated when a stop signal ended the exchange.
    Commands request(const vxprotocol::Command &operation, std::string_view responseName);

    // The same, whatever commands the answer holds: for a caller that reads the server's
    // errors itself.
    Commands exchange(const vxprotocol::Command &operation);

    // After a failed exchange the next one starts with a fresh salt, as in the panel.
    void forgetSalt();

    const ServerAddress &address() const { return m_address; }
    const StopSignals &stopSignals() const { return *m_stop; }

private:
    void transmit(const Commands &query, Commands &response);
    void fetchSalt();
    // The proof (a salt fetched first when none is held) and the operation, once; false when
    // the server refused the login.
    bool tryOperation(const vxprotocol::Command &operation, Commands &response);
    // Keeps a new salt, drops the login for a server without credentials; false when the
    // login was refused, and throws CliError for an operation the user may not use.
    bool judgeCredentials(const Commands &query, const Commands &response, const std::string &operation);
    [[noreturn]] void refuseLogin() const;

    ServerAddress m_address;
    int m_timeoutMs;
    std::optional<Login> m_login;
    // Empty: to be fetched before the next operation.
    std::string m_salt;
    std::unique_ptr<StopSignals> m_stop;
};

} // namespace vezedcli
