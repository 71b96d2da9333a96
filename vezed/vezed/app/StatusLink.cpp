/*
 * Connects the connection's status signals to the status object, and the operator's follow choice
 * back to the connection.
 */
#include "vezed/app/StatusLink.h"

#include "vezed/app/VeZED.h"
#include "vezed/connection/Connection.h"

namespace vezed {

void linkStatusToConnection(VeZED &status, Connection &connection)
{
    VeZED *const target = &status;
    // Direct: the lambda runs on the emitting thread and copies op and success into the closure
    // that handOver carries to the status object's thread.
    QObject::connect(
        &connection, &Connection::communicationStatus, target,
        [target](ConnectionOperation::Operation op, bool success) {
            target->handOver([target, op, success] { target->communicationStatusChanged(op, success); });
        },
        Qt::DirectConnection);
    QObject::connect(
        &connection, &Connection::authorized, target,
        [target](bool authorized) { target->handOver([target, authorized] { target->onAuthorized(authorized); }); },
        Qt::DirectConnection);
    QObject::connect(
        &connection, &Connection::accessGranted, target,
        [target](ConnectionOperation::Operation op, bool granted) {
            target->handOver([target, op, granted] { target->onAccessGranted(op, granted); });
        },
        Qt::DirectConnection);
    QObject::connect(
        &connection, &Connection::serverMoved, target,
        [target](const MovedServerReport &report) {
            // The report is captured by value, so the closure does not refer to the signal's
            // argument after emission.
            target->handOver([target, report] { target->onServerMoved(report); });
        },
        Qt::DirectConnection);
    QObject::connect(
        &connection, &Connection::movedServerWithdrawn, target,
        [target] { target->handOver([target] { target->onMovedServerWithdrawn(); }); }, Qt::DirectConnection);
    // The operator's choice, on the status object's thread; the connection keeps it for its
    // worker under the locator's lock. Gone with the connection.
    Connection *const source = &connection;
    // Direct: followMovedServer runs on the thread that emits movedServerFollowed, with host and
    // port as given.
    QObject::connect(
        target, &VeZED::movedServerFollowed, source,
        [source](const QString &host, const QString &port) { source->followMovedServer(host, port); },
        Qt::DirectConnection);
}

} // namespace vezed
