#include "vezed/app/StatusLink.h"

#include "vezed/app/VeZED.h"
#include "vezed/connection/Connection.h"

namespace vezed {

void linkStatusToConnection(VeZED &status, Connection &connection)
{
    VeZED *const target = &status;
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
}

} // namespace vezed
