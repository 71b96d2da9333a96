#pragma once

#include "vezed/connection/ConnectionOperation.h"
#include "vezed/connection/ConnectionSettings.h"
#include "vezed/connection/ServerLocator.h"

#include "common/StoppedException.h"
#include "vxprotocol/Command.h"
#include "vxprotocol/Frame.h"

#include <QObject>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vezed {

// The exchanges with the server: each one a request and its answer over a fresh TCP
// connection to wherever the locator says, carrying the credentials when the server wants
// them. The salt the password is answered with is fetched when the server asks for it and
// forgotten after a failed exchange. Used by one thread at a time; the credential checks are
// reported through the signals, on that thread.
class ServerExchange : public QObject {
    Q_OBJECT

public:
    using Commands = std::vector<vxprotocol::Command>;
    using Operation = ConnectionOperation::Operation;
    using Clock = std::chrono::steady_clock;

    // `stop` (may be null; must outlive the exchange) raised from another thread ends the
    // exchange under way, at whatever wait it is (the host's lookup included), within about 50 ms.
    ServerExchange(const ConnectionSettings &settings, const ServerLocator &locator,
                   const common::StopFlag *stop = nullptr);

    // One request and its answer; throws when the exchange fails, and when looking the host up,
    // connecting, sending and the whole answer together take longer than the communication
    // time-out; a raised stop flag throws common::StoppedException.
    void transmit(const Commands &query, Commands &response);
    // Whether a server answers at `address`: one request that reads nothing and carries no
    // credentials, within the communication time-out. Never throws; false once stopped.
    bool answersAt(const ServerLocator::Address &address);
    // When the last exchange came back; none before the first.
    std::optional<Clock::time_point> lastAnswer() const { return m_lastAnswer; }

    // Puts the credentials command into the next request's `query`, first asking the server
    // for the salt when there is none yet (an exchange of its own, in `response`). Returns
    // whether that exchange took place.
    bool handleCredentials(Commands &query, Commands &response);
    // Reads what the server said to the credentials in `query`: keeps a new salt, stops
    // sending credentials to a server that does not want them, and reports authorization and
    // access for `operation`.
    void handleCredentialsResponse(Operation operation, const Commands &response, const Commands &query);
    // After a failed exchange the next one starts with a fresh salt.
    void forgetSaltAfterFailure();

signals:
    void authorized(bool authorized);
    void accessGranted(vezed::ConnectionOperation::Operation op, bool granted);

private:
    const ServerLocator &m_locator;
    const common::StopFlag *const m_stop;
    const int m_communicationTimeout;
    const std::string m_userName;
    const std::string m_passwordDigest;

    // Empty optional: no credentials are sent; empty salt: the salt is to be fetched.
    std::optional<std::string> m_salt;
    // Where the salt came from: a salt is answered only to the server that gave it.
    ServerLocator::Address m_saltFrom;
    std::optional<Clock::time_point> m_lastAnswer;
    vxprotocol::Frame m_frame;
};

} // namespace vezed
