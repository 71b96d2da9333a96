#pragma once

namespace vezed {

class Connection;
class Storage;

// Wires the store to a project's connection: registrations and operator writes go to the
// connection's registry on the GUI thread; values, qualities and write outcomes come back on
// the worker's thread, all through the store's one ordered queue, so an element learns of them
// in the order the worker found them.
void linkStoreToConnection(Storage &store, Connection &connection);

} // namespace vezed
