/*
 * Subscribes to the connection's status report for each exchange and adds it to atomic counters on
 * the reporting thread; a failed set is also passed on to the ledger.
 */
#include "ExchangeCounter.h"

#include "WriteLedger.h"

#include "vezed/connection/Connection.h"

namespace vezedsoak {

ExchangeCounter::ExchangeCounter(vezed::Connection &connection, WriteLedger &ledger)
{
    using Operation = vezed::ConnectionOperation::Operation;
    QObject::connect(
        &connection, &vezed::Connection::communicationStatus, &connection,
        [this, &ledger](Operation op, bool success) {
            ++(success ? m_succeeded : m_failed);
            // A cycle ends with its get, or earlier with a failed describe, so counting both gives
            // one cycle per cycle either way.
            if (op == vezed::ConnectionOperation::OPERATION_GET ||
                (op == vezed::ConnectionOperation::OPERATION_DESC && !success)) {
                ++m_cycles;
            }
            if (op == vezed::ConnectionOperation::OPERATION_SET && !success) {
                ledger.setExchangeFailed();
            }
        },
        Qt::DirectConnection);
}

} // namespace vezedsoak
