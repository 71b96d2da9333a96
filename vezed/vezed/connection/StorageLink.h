#pragma once

namespace vezed {

class Connection;
class Storage;

// Wires the Storage to a project's connection: registrations and operator writes go to the
// connection's registry on the GUI thread; values, qualities and write outcomes come back on
// the worker's thread, all through the Storage's one ordered hand-over, so an element learns of them
// in the order the worker found them.
void linkStorageToConnection(Storage &storage, Connection &connection);

} // namespace vezed
