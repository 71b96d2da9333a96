/*
 * Links a Storage and a Connection both ways: Storage's registration and write signals reach the
 * connection's slots with Qt's default connection type. The connection's three report signals call
 * the Storage's slots directly.
 */
#include "vezed/connection/StorageLink.h"

#include "vezed/connection/Connection.h"
#include "vezed/connection/Storage.h"

namespace vezed {

void linkStorageToConnection(Storage &storage, Connection &connection)
{
    QObject::connect(&storage, &Storage::createdVariable, &connection, &Connection::addedVariable);
    QObject::connect(&storage, &Storage::deletedVariable, &connection, &Connection::removedVariable);
    QObject::connect(&storage, &Storage::changedVariable, &connection, &Connection::changedVariable);
    // Direct: the slot runs on the emitting thread, where record() queues under the Storage's
    // mutex, keeping arrival order.
    QObject::connect(&connection, &Connection::variableReceived, &storage, &Storage::onReceivedVariable,
                     Qt::DirectConnection);
    QObject::connect(&connection, &Connection::variableQuality, &storage, &Storage::onVariableQuality,
                     Qt::DirectConnection);
    QObject::connect(&connection, &Connection::writeOutcome, &storage, &Storage::onWriteOutcome, Qt::DirectConnection);
}

} // namespace vezed
