#pragma once

#include <QString>
#include <QtGlobal>

namespace vezed {

// The server's uid answered from an address other than the configured one, and nothing goes
// there until a person says so: what the operator is shown to decide on.
struct MovedServerReport {
    // The application's name as discovery gives it.
    QString name;
    QString uid;
    QString configuredHost;
    QString configuredPort;
    QString foundHost;
    QString foundPort;
    // When the answer came, in milliseconds since the epoch (UTC).
    qint64 foundAtMs = 0;

    QString configuredAddress() const { return configuredHost + QLatin1Char(':') + configuredPort; }
    QString foundAddress() const { return foundHost + QLatin1Char(':') + foundPort; }
};

} // namespace vezed
