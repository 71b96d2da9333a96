#pragma once

#include "vxprotocol/api/Services.h"

#include <QString>
#include <QStringList>

namespace vezed {

inline constexpr const char *VEZED_DEFAULT_VARSERVER_HOSTNAME = "127.0.0.1";
inline constexpr const char *VEZED_DEFAULT_VARSERVER_TCP_PORT = "3001";

// Everything a Connection is told when it is made; a profile fills it
// (ProfileConfig::connectionSettings). The defaults are also a new profile's, so discovery
// stays off until an application name is given.
struct ConnectionSettings {
    QString hostName = QString::fromLatin1(VEZED_DEFAULT_VARSERVER_HOSTNAME);
    QString portNumber = QString::fromLatin1(VEZED_DEFAULT_VARSERVER_TCP_PORT);
    // Per exchange, and from the start of one cycle to the start of the next.
    int communicationTimeoutMs = 3000;
    int communicationIntervalMs = 1000;
    // How long an operator's value may wait for the server before it is dropped; 0 keeps it
    // until it is sent. A click made during an outage must not reach the plant an hour later.
    int writeLimitMs = 30000;

    // Discovery looks for this service of this application when the server stops answering;
    // it is skipped while any of these is empty or the time-out is 0.
    QString appName;
    // The application's discovery identifier: only an answer carrying it may move the
    // connection. Empty: learnt from the answer at the configured address.
    QString appUid;
    QString appServiceName = QString::fromLatin1(::api::SERVICE_VXPROTOCOL);
    QString appServiceVersion = QString::fromLatin1(::api::PROTOCOL_VERSION_1_0);
    QString discoveryQueryPort = QStringLiteral("2005");
    QString discoveryResponsePort = QStringLiteral("2005");
    int discoveryTimeoutMs = 1000;
    // How long the server may go unheard before discovery looks for it.
    int noSuccessLimitMs = 20000;
    // Where the server may be followed without a person saying so ("host" or "host:port"),
    // such as the other half of a redundant pair. Anywhere else a move waits for a person.
    QStringList followWithoutAsking;

    // Empty for a server that asks for no credentials.
    QString userName;
    // The password's digest as a profile stores it, scrambled.
    QString encryptedPassword;

    // Ask for every variable the server has instead of naming the registered ones.
    bool describeAndGetAllVariables = true;
};

} // namespace vezed
