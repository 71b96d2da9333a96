#pragma once

#include "ExchangeCounter.h"
#include "SoakFigures.h"
#include "SoakLog.h"
#include "SoakOptions.h"
#include "SoakServer.h"
#include "WriteLedger.h"

#include "vezed/connection/Connection.h"
#include "vezed/connection/Variable.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <vector>

namespace vezed {
class Storage;
}

namespace vezedsoak {

// One soak on the GUI thread: the panel's elements and the store there, the connection's
// worker on its own thread, the simulator's service on its threads. Timers on the GUI thread
// make the operator's writes, start and end the faults as the cycles go by, and take the
// readings; run() returns when the cycles are done and the writes drained, or when the wall
// limit is reached.
class SoakRun {
public:
    SoakRun(const SoakOptions &options, vezed::Storage &store);
    ~SoakRun();

    SoakRun(const SoakRun &) = delete;
    SoakRun &operator=(const SoakRun &) = delete;

    SoakFigures run();

private:
    enum class Phase { Running, Draining, Settling, Done };
    // Cycles after a fault, or after the last write, before a reading.
    static constexpr std::uint64_t SETTLE_CYCLES = 20;

    void tick();
    void write();
    void beginFault();
    void endFault();
    void finish();

    const SoakOptions m_options;
    WriteLedger m_ledger;
    SoakLog m_log;
    SoakServer m_server;
    std::unique_ptr<vezed::Connection> m_connection;
    ExchangeCounter m_counter;
    std::vector<std::unique_ptr<vezed::Variable>> m_variables;

    QEventLoop m_loop;
    QTimer m_tick;
    QTimer m_writes;
    QTimer m_faultEnd;
    QTimer m_wallLimit;
    QElapsedTimer m_clock;

    Phase m_phase = Phase::Running;
    SoakFigures m_figures;
    std::size_t m_nextFault = 0;
    bool m_faultActive = false;
    std::uint64_t m_nextFaultAt = 0;
    std::uint64_t m_nextProgress = 0;
    std::uint64_t m_quietFrom = 0;
    std::uint64_t m_settleUntil = 0;
    qint64 m_drainUntilMs = 0;
    std::size_t m_writeCursor = 0;
    int m_lastValue = 0;
};

} // namespace vezedsoak
