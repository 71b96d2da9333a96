/*
 * Wires a Storage to a Connection: the three Storage signals go out with Qt's default connection
 * type. Values, qualities and write outcomes come back through direct connections.
 */
#include "vezed/connection/StoreLink.h"

#include "vezed/connection/Connection.h"
#include "vezed/connection/Storage.h"

namespace vezed {

void linkStoreToConnection(Storage &store, Connection &connection)
{
    QObject::connect(&store, &Storage::createdVariable, &connection, &Connection::addedVariable);
    QObject::connect(&store, &Storage::deletedVariable, &connection, &Connection::removedVariable);
    QObject::connect(&store, &Storage::changedVariable, &connection, &Connection::changedVariable);
    // Direct, so record() runs on the connection's thread and queues each report under the
    // Storage's lock, in the order emitted.
    QObject::connect(&connection, &Connection::variableReceived, &store, &Storage::onReceivedVariable,
                     Qt::DirectConnection);
    QObject::connect(&connection, &Connection::variableQuality, &store, &Storage::onVariableQuality,
                     Qt::DirectConnection);
    QObject::connect(&connection, &Connection::writeOutcome, &store, &Storage::onWriteOutcome, Qt::DirectConnection);
}

} // namespace vezed
