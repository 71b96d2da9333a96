#pragma once

namespace vezed {

class Connection;
class VeZED;

// Wires the status object to a project's connection: the worker's communication status and
// what the server said about the operator's rights reach the status object on its own thread,
// in the order the worker found them. They go through the status object's hand-over rather
// than queued signals, whose arguments Qt passes between the threads in a way ThreadSanitizer
// cannot follow.
void linkStatusToConnection(VeZED &status, Connection &connection);

} // namespace vezed
