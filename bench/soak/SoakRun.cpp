/*
 * Runs one soak. A simulator service has faults switched in and out, a connection talks to it, and
 * one element per variable feeds its outcomes and shown values into the ledger. The constructor
 * wires the element signals and four timers to a local event loop, and run() starts the connection
 * and timers and then blocks in that loop. tick() moves the phases from Running through Draining
 * and Settling to Done as the cycle count grows, taking the start reading between faults and the
 * end reading after the drain. write() makes the paced writes, beginFault and endFault switch the
 * service's fault, and finish() quits the loop so that run() can stop everything and collect the
 * figures.
 */
#include "SoakRun.h"

#include "SoakNames.h"
#include "TakenWrites.h"

#include "vezed/connection/Storage.h"
#include "vezed/connection/StorageLink.h"

#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/utils/Cr.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace vezedsoak {

namespace {

// Starts the service, then makes the connection a profile would make for it.
std::unique_ptr<vezed::Connection> connectTo(SoakServer &server, const SoakOptions &options)
{
    // The service must be listening before the settings are filled, because the port is read from
    // it here.
    server.start(vezudesim::Fault::NONE);
    vezed::ConnectionSettings settings;
    settings.hostName = QStringLiteral("127.0.0.1");
    settings.portNumber = QString::number(server.port());
    settings.communicationTimeoutMs = options.timeoutMs;
    settings.communicationIntervalMs = options.intervalMs;
    settings.writeLimitMs = options.writeLimitMs;
    settings.userName = QString::fromLatin1(SOAK_USER);
    settings.encryptedPassword =
        QString::fromStdString(common::helpers::encrypt(vxprotocol::utils::Cr::ep(SOAK_PASSWORD)));
    // Discovery stays off (no application name): nothing leaves the loopback.
    return std::make_unique<vezed::Connection>(settings);
}

} // namespace

// Members are built in declaration order, and this list depends on it: the ledger comes before the
// log and the server's tap, which report into it; the server comes before connectTo, which reads
// its port; the connection comes before the counter built on it.
SoakRun::SoakRun(const SoakOptions &options, vezed::Storage &store)
    : m_options(options), m_ledger(options.variables), m_log(m_ledger),
      m_server(options.variables, [this](std::string_view request,
                                         std::string &response) { recordTakenWrites(request, response, m_ledger); }),
      m_connection(connectTo(m_server, options)), m_counter(*m_connection, m_ledger)
{
    vezed::linkStorageToConnection(store, *m_connection);
    for (std::size_t i = 0; i < options.variables; ++i) {
        auto variable = std::make_unique<vezed::Variable>();
        variable->setName(QString::fromStdString(soakVariableName(i)));
        // The loop is the context object, so these slots run on the GUI thread and are dropped
        // with it.
        QObject::connect(variable.get(), &vezed::Variable::writeStatusChanged, &m_loop,
                         [this, i](vezed::Variable::WriteStatus status) {
                             // Only the two final statuses close a write; any other status leaves
                             // it open.
                             if (status == vezed::Variable::WRITE_SENT || status == vezed::Variable::WRITE_NOT_SENT) {
                                 m_ledger.resolved(i, status == vezed::Variable::WRITE_SENT);
                             }
                         });
        QObject::connect(variable.get(), &vezed::Variable::valueChanged, &m_loop,
                         [this, i](const QVariant &value) { m_ledger.shown(i, value.toLongLong()); });
        m_variables.push_back(std::move(variable));
    }

    QObject::connect(&m_tick, &QTimer::timeout, &m_loop, [this] { tick(); });
    QObject::connect(&m_writes, &QTimer::timeout, &m_loop, [this] { write(); });
    QObject::connect(&m_faultEnd, &QTimer::timeout, &m_loop, [this] { endFault(); });
    // The wall limit ends the run from any phase and marks it timed out; the end reading is taken
    // only in Settling, so it may be missing.
    QObject::connect(&m_wallLimit, &QTimer::timeout, &m_loop, [this] {
        m_figures.timedOut = true;
        finish();
    });
    m_faultEnd.setSingleShot(true);
    m_wallLimit.setSingleShot(true);
    // Half the exchange interval and at least 1 ms, so a new cycle count is seen soon after it
    // changes: 10 ms gives 5 ms.
    m_tick.setInterval(std::max(1, options.intervalMs / 2));
    // The first fault begins at the first multiple of the period.
    m_nextFaultAt = options.faultPeriod;
    // Progress is shown every twentieth of the run, but at most once every 1000 cycles: 100000
    // cycles gives every 5000.
    m_nextProgress = std::max<std::uint64_t>(1000, options.cycles / 20);
}

// The connection stops first, then the elements are released, then the service.
SoakRun::~SoakRun()
{
    m_connection->stop();
    m_variables.clear();
    m_server.stop();
}

SoakFigures SoakRun::run()
{
    m_clock.start();
    m_connection->start();
    m_tick.start();
    if (m_options.writesPerSecond > 0) {
        // 20 writes a second gives a 50 ms period; rates above 2000 a second round to 0 ms and are
        // raised to 1 ms.
        m_writes.start(std::max(1, static_cast<int>(std::lround(1000.0 / m_options.writesPerSecond))));
    }
    m_wallLimit.start(m_options.wallLimitSeconds() * 1000);
    // Blocks until finish() quits the loop.
    m_loop.exec();

    // The timers stop first, so no write, fault or tick runs during the closing work.
    m_tick.stop();
    m_writes.stop();
    m_faultEnd.stop();
    m_wallLimit.stop();
    m_connection->stop();
    m_server.stop();
    // Outcomes already on their way to the elements still count.
    QCoreApplication::sendPostedEvents();
    // With zero overdue, every write still open is closed, as taken with its outcome never shown
    // or as never resolved.
    m_ledger.closeOverdueWrites(std::chrono::milliseconds(0));

    m_figures.cycles = m_counter.cycles();
    m_figures.exchangesSucceeded = m_counter.succeeded();
    m_figures.exchangesFailed = m_counter.failed();
    m_figures.serverRequests = m_server.handledRequests();
    m_figures.writes = m_ledger.totals();
    m_figures.log = m_log.summary();
    m_figures.seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    return m_figures;
}

void SoakRun::tick()
{
    // Phases go by exchange cycles counted from the connection, not by time.
    const std::uint64_t cycles = m_counter.cycles();
    if (cycles >= m_nextProgress) {
        // A long run shows it is alive; the report itself comes at the end.
        std::cerr << "vezed-soak: cycle " << cycles << " of " << m_options.cycles << ", " << m_figures.faults()
                  << " faults, " << m_clock.elapsed() / 1000 << " s" << std::endl;
        m_nextProgress += std::max<std::uint64_t>(1000, m_options.cycles / 20);
    }
    switch (m_phase) {
    case Phase::Running:
        // Between faults, once the warm-up is over and the panel had time to recover.
        if (!m_figures.start && !m_faultActive && cycles >= m_options.warmup() && cycles >= m_quietFrom) {
            m_figures.start = settledReading();
            m_figures.startCycle = cycles;
        }
        // Reaching the cycles asked for stops the writes and any fault at once, so the drain runs
        // against a service with no fault.
        if (cycles >= m_options.cycles) {
            m_writes.stop();
            endFault();
            m_phase = Phase::Draining;
            // Every write still open is sent at the next cycle or dropped at the limit.
            m_drainUntilMs = m_clock.elapsed() + m_options.outcomeBound().count();
        } else if (!m_faultActive && m_options.faultPeriod > 0 && cycles >= m_nextFaultAt) {
            beginFault();
            // The next multiple of the period; one that fell within this fault is left out.
            m_nextFaultAt = (cycles / m_options.faultPeriod + 1) * m_options.faultPeriod;
        }
        break;
    case Phase::Draining:
        // Leaves when no write is open or when the outcome bound has passed; writesDrained records
        // which of the two happened.
        if (m_ledger.openWrites() == 0 || m_clock.elapsed() > m_drainUntilMs) {
            m_figures.writesDrained = m_ledger.openWrites() == 0;
            m_phase = Phase::Settling;
            // The end reading waits SETTLE_CYCLES cycles after the drain.
            m_settleUntil = cycles + SETTLE_CYCLES;
        }
        break;
    case Phase::Settling:
        if (cycles >= m_settleUntil) {
            m_figures.end = settledReading();
            m_figures.endCycle = m_counter.cycles();
            finish();
        }
        break;
    case Phase::Done:
        break;
    }
}

void SoakRun::write()
{
    // Writes open past the outcome bound are closed first, so their variables can be written again
    // on this tick.
    m_ledger.closeOverdueWrites(m_options.outcomeBound());
    // The next variable whose last write has its outcome, round the panel.
    for (std::size_t tried = 0; tried < m_variables.size(); ++tried) {
        const std::size_t index = m_writeCursor;
        m_writeCursor = (m_writeCursor + 1) % m_variables.size();
        if (m_ledger.isOpen(index)) {
            continue;
        }
        // Values count up from 1 over the whole run, so each write's value is distinct, and the
        // ledger can tell an old value by comparing it with the last one resolved.
        ++m_lastValue;
        m_ledger.made(index, m_lastValue);
        m_variables[index]->setValue(QVariant(m_lastValue));
        return;
    }
    // Counted only when every variable had a write open.
    ++m_figures.writeTicksSkipped;
}

void SoakRun::beginFault()
{
    // Kinds are taken in turn: with N kinds, fault number N is kind 0 again.
    const std::size_t kind = m_nextFault++ % SOAK_FAULTS.size();
    const SoakFault &fault = SOAK_FAULTS[kind];
    // A stopping fault leaves no service listening; the other kinds restart it with that fault.
    if (fault.serverStopped) {
        m_server.stop();
    } else {
        m_server.start(fault.fault);
    }
    ++m_figures.faultsByKind[kind];
    m_faultActive = true;
    // endFault runs when this single shot fires, unless the run reaches its cycles first.
    m_faultEnd.start(m_options.faultMs);
}

void SoakRun::endFault()
{
    // Called both by the timer and at the end of Running, so a second call does nothing.
    if (!m_faultActive) {
        return;
    }
    m_faultEnd.stop();
    m_server.start(vezudesim::Fault::NONE);
    m_faultActive = false;
    // The start reading is held off until SETTLE_CYCLES cycles after the fault ends.
    m_quietFrom = m_counter.cycles() + SETTLE_CYCLES;
}

void SoakRun::finish()
{
    // Done makes every later tick do nothing.
    m_phase = Phase::Done;
    m_loop.quit();
}

} // namespace vezedsoak
