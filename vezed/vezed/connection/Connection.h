#pragma once

#include "vezed/connection/ConnectionOperation.h"
#include "vezed/connection/ConnectionSettings.h"
#include "vezed/connection/MovedServerReport.h"
#include "vezed/connection/ServerExchange.h"
#include "vezed/connection/ServerLocator.h"
#include "vezed/connection/Variable.h"
#include "vezed/connection/VariableRegistry.h"

#include "common/StoppedException.h"
#include "vxbase/Type.h"
#include "vxprotocol/Command.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vezed {

// Keeps the variables of a loaded user project in step with one server service. A worker
// thread runs one cycle per communication interval: describe what is not known yet, read the
// known values, write what the operator changed; each operation is one exchange over a fresh
// TCP connection, preceded by the credentials challenge when the server asks for one. The
// exchanges go to the configured address; only a server that has not answered for the
// no-success limit (counted from the start, or from the last move, when it never answered) is
// looked for again by discovery. A new address found for it is reported (serverMoved) and
// followed only once a person approves it (followMovedServer), or when the profile lists it as
// followable; while elsewhere, the configured address is tried at the start of every cycle and
// taken back as soon as it answers. The names and what is known
// about them are in the registry, the exchanges and their credentials in the exchange, the
// server's address in the locator; this class runs the cycle over them and reports to the GUI
// thread through its signals.
//
// Besides the values it reports what the elements should know about them: a value not renewed
// within the interval plus the time-out (or whose exchange failed) is stale, a name the server
// does not answer is unknown, and an operator's write is sent, refused, or dropped once it
// waited the write limit. Each is reported when it changes, not every cycle.
class Connection : public QObject {
    Q_OBJECT

public:
    using Operation = ConnectionOperation::Operation;
    // How often a working connection asks discovery for its server's uid while it is unknown;
    // each query holds up one cycle by the discovery time-out.
    static constexpr std::chrono::seconds UID_QUERY_INTERVAL{60};
    // Why a write was not sent, when not the server's own word (writeOutcome).
    static constexpr const char *NOT_SENT_WRITE_LIMIT = "write-limit";
    static constexpr const char *NOT_SENT_UNSENDABLE = "not-sendable";
    // Received values converted under one hold of the registry's lock.
    static constexpr std::size_t VALUES_PER_LOCK = VariableRegistry::VALUES_PER_LOCK;

    explicit Connection(const ConnectionSettings &settings);
    ~Connection() override;

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The owner's thread (the GUI thread), never the worker's. start() runs a worker, unless
    // one runs; after stop() it may run a new one. stop() raises the stop flag and joins the
    // worker, which leaves whatever it waits on within one slice of 50 ms: the pause between
    // cycles, and every wait of an exchange, the host's lookup included (a name server that
    // never answers holds only a thread of its own, see common::network::lookUpHost), so stop()
    // returns in about that long whatever the communication time-out. Only a discovery under
    // way (the uid's query, a rediscovery) is not cut short: it ends within the discovery
    // time-out, and a second for each host name it looks up. Nothing is reported for the
    // exchange a stop cut short.
    void start();
    void stop();

    vxbase::Type getType(const std::string &name);
    // The received text as the QVariant QML gets for the described type; invalid when the
    // type is unknown or the text does not convert.
    static QVariant getValueFromString(std::string_view text, vxbase::Type type);

    using Commands = std::vector<vxprotocol::Command>;

    // The steps of a cycle. The worker runs them; a caller may run one on its own thread
    // while no worker runs (benchmarks measure a cycle's parts this way). Exchange failures
    // are exceptions; the step functions return whether an exchange took place.
    void transmit(const Commands &query, Commands &response);
    bool handleDescribeCmd(Commands &query, Commands &response);
    bool handleGetCmd(Commands &query, Commands &response);
    bool handleSetCmd(Commands &query, Commands &response);
    bool handleCredentials(Commands &query, Commands &response);
    void handleCredentialsResponse(Operation operation, const Commands &response, const Commands &query);
    // Looks for a server that stopped answering (ServerLocator::doDiscovery) and reports a new
    // address that waits for a person.
    void doDiscovery();

    // Any thread: a person chose to follow the reported server to host:port. The worker moves
    // at its next cycle, and only when that address is still the one reported.
    void followMovedServer(const QString &host, const QString &port);
    // The approval the worker has not taken yet, as host:port; empty when none.
    QString approvedMove() const;
    // Where the next exchange goes: the configured address, or where a person (or the profile's
    // list) let the connection follow the server.
    std::string currentHost() const;
    std::string currentPort() const;
    // The discovery identifier of the server followed: from the settings, or learnt from the
    // answer at the configured address; empty while unknown.
    std::string serverUid() const;

public slots:
    void addedVariable(const QString &name);
    void removedVariable(const QString &name);
    void changedVariable(const QString &name, const QVariant &value);

signals:
    void variableReceived(QString variableName, QVariant value);
    void communicationStatus(vezed::ConnectionOperation::Operation op, bool success);
    void accessGranted(vezed::ConnectionOperation::Operation op, bool granted);
    void authorized(bool authorized);
    void variableQuality(QString variableName, vezed::Variable::Quality quality);
    // The write that went out (or would have gone out) as `sentText`: WRITE_SENT or
    // WRITE_NOT_SENT, and why not: NOT_SENT_WRITE_LIMIT, NOT_SENT_UNSENDABLE or the server's
    // own error word (empty when sent).
    void writeOutcome(QString variableName, QByteArray sentText, vezed::Variable::WriteStatus status,
                      QString notSentReason);
    // The server's uid answers from an address the connection will not go to unasked.
    void serverMoved(vezed::MovedServerReport report);
    // The configured address answers: what serverMoved reported is no longer on offer.
    void movedServerWithdrawn();

private:
    using Clock = std::chrono::steady_clock;

    void handlingThread();
    // One cycle; a failed exchange ends it early and is reported for its operation.
    void runCycle();
    bool serverUnheard() const;
    // Before the cycle's exchanges: an approved move, and the way back to the configured
    // address while elsewhere.
    void followApprovedMove();
    void returnToConfiguredServer();
    void withdrawMoveOffer();
    // While the server's uid is unknown: ask who answers at the configured address, at the
    // first cycle and then once every UID_QUERY_INTERVAL (a server that booted after the panel
    // answers discovery only later).
    void learnServerUid();
    // Credentials, then the step's own exchange, then its status.
    void runStep(Operation op, bool (Connection::*exchange)(Commands &, Commands &), Commands &query,
                 Commands &response);
    void waitForNextCycle(Clock::time_point deadline);
    // The bookkeeping around a cycle's exchanges.
    void dropExpiredWrites();
    void reportStaleValues(std::chrono::milliseconds maxAge);
    void reportUnknownNames(const VariableRegistry::UnknownNames &unknown);
    void reportWrites(const VariableRegistry::WriteOutcomes &writes, Variable::WriteStatus status,
                      const QString &notSentReason);

    const std::chrono::milliseconds m_communicationInterval;
    // A good value older than this is stale: the interval it should have been renewed in, and
    // the time-out its exchange may take.
    const std::chrono::milliseconds m_valueLifetime;
    const std::chrono::milliseconds m_writeLimit;
    const std::chrono::milliseconds m_noSuccessLimit;
    const bool m_describeAndGetAllVariables;

    VariableRegistry m_registry;
    ServerLocator m_locator;
    ServerExchange m_exchange;

    // Raised by stop(), lowered by start(); every wait of the worker looks at it. Lowered from
    // the outset, so a step run on the caller's thread before any worker is not given up.
    common::StopFlag m_stop{false};
    std::thread m_worker;
    // Set by start() before the worker runs; the worker's own from then on.
    Clock::time_point m_started;
    std::optional<Clock::time_point> m_lastUidQuery;
    // When the connection last went to another address: the new one has its own limit.
    std::optional<Clock::time_point> m_lastMove;
    // Guards the worker's wait for the next cycle against a stop that would go unnoticed.
    std::mutex m_waitMutex;
    std::condition_variable m_wakeUp;
};

} // namespace vezed
