/*
 * Sets up the connection tests: WatchedServer builds a simulated protocol server from a JSON
 * config, and ConnectionRecorder collects what a Connection emits. The server shares its variable
 * table, credentials and request handler across stop and start, so a test can drop the server and
 * bring it back on the same port with the same data. The handler's tap logs every request and can
 * apply a rewrite chosen by the test, on the server's threads. The recorder stores each signal
 * under one mutex and wakes any waitFor caller. makeConnection turns the test's plain settings
 * into the Connection's own settings, scrambling the password on the way.
 */
#pragma once

// A simulated server the connection tests can watch, stop and start again on the same port,
// and a recorder of everything a Connection reports.

#include "vezed/connection/Connection.h"

#include "CredentialsBook.h"
#include "ProtocolServer.h"
#include "RequestHandler.h"
#include "SimConfig.h"
#include "VariableTable.h"

#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/utils/Cr.h"

#include <QString>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vezedtest {

class WatchedServer {
public:
    // Members are built in declaration order, so m_config and m_variables exist before
    // makeCredentials and fillVariables read them; moving m_config below the others would hand
    // them an unparsed config.
    explicit WatchedServer(const std::string &json, vezudesim::Fault fault = vezudesim::Fault::NONE)
        : m_config(vezudesim::parseSimConfig(json)), m_credentials(makeCredentials()),
          m_handler(makeHandler(fillVariables(), *m_credentials))
    {
        // Port 0 goes to the server, and start keeps whatever port() then reports, so later
        // restarts reuse that number.
        start(0, fault);
    }

    // Dropping the server before the handler, credentials and table it refers to are destroyed
    // keeps its threads from reaching freed members.
    ~WatchedServer() { stop(); }

    // Each call builds a fresh ProtocolServer on the shared handler, so variable values written to
    // the earlier server carry over.
    void start(std::uint16_t port, vezudesim::Fault fault = vezudesim::Fault::NONE)
    {
        m_server = std::make_unique<vezudesim::ProtocolServer>(*m_handler, "127.0.0.1", port, fault);
        // Read back after construction because the requested port may be 0; restart depends on
        // this stored value.
        m_port = m_server->port();
        m_server->start();
    }
    // On the same port; a server that misbehaved comes back sound unless told otherwise.
    void restart(vezudesim::Fault fault = vezudesim::Fault::NONE) { start(m_port, fault); }
    // Destroying the ProtocolServer is the only way it is stopped here, and start makes a new one.
    void stop() { m_server.reset(); }
    // As a server process started anew: the same users and variables, but none of the salts
    // it handed out before.
    void restartWithFreshCredentials()
    {
        // The server is gone before the handler is replaced, so no request can reach the handler
        // while it is swapped.
        stop();
        auto credentials = makeCredentials();
        // The new handler takes the new book before m_credentials is overwritten, so the old book
        // stays alive until the old handler that points at it has been destroyed.
        m_handler = makeHandler(m_variables, *credentials);
        m_credentials = std::move(credentials);
        start(m_port);
    }

    std::uint16_t port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    vezudesim::VariableTable &variables() { return m_variables; }

    // Runs on the server's threads for every request, after the answer is made.
    using Rewrite = std::function<void(std::string_view request, std::string &response)>;
    // The tap reads this under the same mutex, so it may be changed while the server is running;
    // an empty function turns rewriting off.
    void rewriteResponses(Rewrite rewrite)
    {
        std::lock_guard lock(m_mutex);
        m_rewrite = std::move(rewrite);
    }

    // Returns a copy, so the caller can inspect it while the server keeps appending.
    std::vector<std::string> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Called only once, from the constructor; a second call would add every configured variable
    // again.
    vezudesim::VariableTable &fillVariables()
    {
        for (const auto &variable : m_config.variables) {
            m_variables.add(variable);
        }
        return m_variables;
    }
    // Builds a new book from the same configured users each time it is called, which is what gives
    // restartWithFreshCredentials its empty history.
    std::unique_ptr<vezudesim::CredentialsBook> makeCredentials() const
    {
        auto credentials = std::make_unique<vezudesim::CredentialsBook>();
        for (const auto &user : m_config.users) {
            credentials->addUser(user.name, user.password, user.read, user.write);
        }
        return credentials;
    }
    std::unique_ptr<vezudesim::RequestHandler> makeHandler(vezudesim::VariableTable &variables,
                                                           vezudesim::CredentialsBook &credentials)
    {
        auto handler = std::make_unique<vezudesim::RequestHandler>(variables, credentials, m_config.credentialsMode());
        // The tap captures this, so the handler must not outlive the WatchedServer.
        handler->setTap([this](std::string_view request, std::string &response) {
            Rewrite rewrite;
            {
                std::lock_guard lock(m_mutex);
                // Every request is logged before any rewrite, whether or not a rewrite is set.
                m_requests.emplace_back(request);
                // The rewrite is copied out and called after the lock is released, so a slow
                // rewrite, or one that calls requests(), does not block other server threads or
                // deadlock.
                rewrite = m_rewrite;
            }
            if (rewrite) {
                rewrite(request, response);
            }
        });
        return handler;
    }

    vezudesim::SimConfig m_config;
    vezudesim::VariableTable m_variables;
    std::unique_ptr<vezudesim::CredentialsBook> m_credentials;
    std::unique_ptr<vezudesim::RequestHandler> m_handler;
    std::unique_ptr<vezudesim::ProtocolServer> m_server;
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    Rewrite m_rewrite;
};

// Everything the worker emits, collected on the worker's own thread (direct connections).
class ConnectionRecorder {
public:
    using Op = vezed::ConnectionOperation::Operation;
    struct Status {
        Op op;
        bool success;
    };

    explicit ConnectionRecorder(vezed::Connection &connection)
    {
        using vezed::Connection;
        // The connection is the context object, so each lambda is disconnected when it is
        // destroyed. Qt::DirectConnection runs it on the emitting thread, which needs no event
        // loop in the test.
        QObject::connect(
            &connection, &Connection::variableReceived, &connection,
            [this](const QString &name, const QVariant &value) {
                update([&] {
                    // Values accumulate in arrival order, and a name's first value creates its
                    // entry in the map.
                    m_values[name].push_back(value);
                    m_receivedAt[name] = std::chrono::steady_clock::now();
                });
            },
            Qt::DirectConnection);
        QObject::connect(
            &connection, &Connection::communicationStatus, &connection,
            [this](Op op, bool success) { update([&] {
                                              m_status.push_back({op, success});
                                          }); }, Qt::DirectConnection);
        QObject::connect(
            &connection, &Connection::accessGranted, &connection,
            [this](Op op, bool granted) { update([&] {
                                              m_access.push_back({op, granted});
                                          }); }, Qt::DirectConnection);
        QObject::connect(
            &connection, &Connection::authorized, &connection,
            [this](bool value) { update([&] { m_authorized.push_back(value); }); }, Qt::DirectConnection);
        QObject::connect(
            &connection, &Connection::serverMoved, &connection,
            [this](const vezed::MovedServerReport &report) { update([&] { m_moves.push_back(report); }); },
            Qt::DirectConnection);
        QObject::connect(
            &connection, &Connection::variableQuality, &connection,
            [this](const QString &name, vezed::Variable::Quality quality) {
                update([&] { m_qualities[name].push_back({quality, std::chrono::steady_clock::now()}); });
            },
            Qt::DirectConnection);
        QObject::connect(
            &connection, &Connection::movedServerWithdrawn, &connection, [this] { update([&] { ++m_withdrawals; }); },
            Qt::DirectConnection);
    }

    // Waits up to `limit` for the condition over the recorder; true when it held.
    bool waitFor(const std::function<bool(const ConnectionRecorder &)> &condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        // The condition runs with m_mutex held, both now and each time update notifies, so it must
        // use only the accessors below, which do not lock. The result is the condition's value
        // when the wait ends, false on timeout.
        return m_changed.wait_for(lock, limit, [&] { return condition(*this); });
    }

    template <typename Reader>
    auto read(Reader reader)
    {
        std::lock_guard lock(m_mutex);
        // The reader runs while the lock is held, so whatever it returns should be a copy, not a
        // reference into the recorder.
        return reader(*this);
    }

    // Accessors for conditions and readers (called with the recorder locked).
    const std::vector<QVariant> &values(const QString &name) const
    {
        // A missing name yields a shared empty vector, so callers can always take a reference and
        // size it.
        static const std::vector<QVariant> none;
        const auto found = m_values.find(name);
        return found == m_values.end() ? none : found->second;
    }
    // When the last value of `name` arrived; the clock's start when none did.
    std::chrono::steady_clock::time_point lastReceived(const QString &name) const
    {
        const auto found = m_receivedAt.find(name);
        // A default time_point is steady_clock's epoch, earlier than any arrival, so "received
        // after T" checks fail for a name never seen.
        return found == m_receivedAt.end() ? std::chrono::steady_clock::time_point() : found->second;
    }
    bool received(const QString &name, const QVariant &value) const
    {
        for (const QVariant &v : values(name)) {
            if (v == value) {
                return true;
            }
        }
        return false;
    }
    // Counts the entries whose op and outcome both match, for example two successful reads and one
    // failed read give countStatus(read, true) == 2.
    std::size_t countStatus(Op op, bool success) const
    {
        std::size_t n = 0;
        for (const auto &s : m_status) {
            n += (s.op == op && s.success == success) ? 1 : 0;
        }
        return n;
    }
    std::size_t countAccess(Op op, bool granted) const
    {
        std::size_t n = 0;
        for (const auto &s : m_access) {
            // Grants reuse the Status struct, with its success field holding the granted flag.
            n += (s.op == op && s.success == granted) ? 1 : 0;
        }
        return n;
    }
    struct QualityReport {
        vezed::Variable::Quality quality;
        std::chrono::steady_clock::time_point at;
    };
    const std::vector<QualityReport> &qualities(const QString &name) const
    {
        static const std::vector<QualityReport> none;
        const auto found = m_qualities.find(name);
        return found == m_qualities.end() ? none : found->second;
    }
    bool reported(const QString &name, vezed::Variable::Quality quality) const
    {
        for (const QualityReport &report : qualities(name)) {
            if (report.quality == quality) {
                return true;
            }
        }
        return false;
    }
    const std::vector<Status> &status() const { return m_status; }
    const std::vector<bool> &authorizations() const { return m_authorized; }
    const std::vector<vezed::MovedServerReport> &moves() const { return m_moves; }
    int withdrawals() const { return m_withdrawals; }

private:
    // The change runs under the lock. The notify comes after the lock is released, so waiters wake
    // to an unlocked mutex and see the finished change.
    void update(const std::function<void()> &change)
    {
        {
            std::lock_guard lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<QString, std::vector<QVariant>> m_values;
    std::map<QString, std::chrono::steady_clock::time_point> m_receivedAt;
    std::map<QString, std::vector<QualityReport>> m_qualities;
    std::vector<Status> m_status;
    std::vector<Status> m_access;
    std::vector<bool> m_authorized;
    std::vector<vezed::MovedServerReport> m_moves;
    int m_withdrawals = 0;
};

// What the profile stores for a password: its digest, scrambled.
inline QString storedPassword(const std::string &password)
{
    // The password is first put through Cr::ep, and that result is then passed to encrypt.
    return QString::fromStdString(common::helpers::encrypt(vxprotocol::utils::Cr::ep(password)));
}

struct ConnectionSettings {
    QString host = QStringLiteral("127.0.0.1");
    // Empty unless the test sets it, usually from WatchedServer::portText().
    QString port;
    int timeoutMs = 1000;
    int intervalMs = 100;
    QString userName;
    QString password; // plain; stored scrambled as a profile does
    bool getAll = false;
    int writeLimitMs = 30000;
    // Discovery (off unless all are given).
    QString appName;
    QString appUid;
    QString serviceName;
    QString serviceVersion;
    QString queryPort;
    QString responsePort;
    int discoveryTimeoutMs = 0;
    int noSuccessLimitMs = 20000;
    // Passed through unchanged to the connection's followWithoutAsking setting.
    QStringList followWithoutAsking;
};

inline std::unique_ptr<vezed::Connection> makeConnection(const ConnectionSettings &s)
{
    vezed::ConnectionSettings settings;
    settings.hostName = s.host;
    settings.portNumber = s.port;
    settings.communicationTimeoutMs = s.timeoutMs;
    settings.communicationIntervalMs = s.intervalMs;
    settings.appName = s.appName;
    settings.appUid = s.appUid;
    settings.appServiceName = s.serviceName;
    settings.appServiceVersion = s.serviceVersion;
    settings.discoveryQueryPort = s.queryPort;
    settings.discoveryResponsePort = s.responsePort;
    settings.discoveryTimeoutMs = s.discoveryTimeoutMs;
    settings.userName = s.userName;
    // An empty password stays empty instead of being digested and scrambled, so the connection
    // receives no stored password.
    settings.encryptedPassword = s.password.isEmpty() ? QString() : storedPassword(s.password.toStdString());
    // getAll maps to describeAndGetAllVariables.
    settings.describeAndGetAllVariables = s.getAll;
    settings.writeLimitMs = s.writeLimitMs;
    settings.noSuccessLimitMs = s.noSuccessLimitMs;
    settings.followWithoutAsking = s.followWithoutAsking;
    return std::make_unique<vezed::Connection>(settings);
}

} // namespace vezedtest
