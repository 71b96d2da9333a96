#pragma once

namespace vezed {

class Connection;
class VeZED;

// Wires the status object to a project's connection: the worker's communication status, what
// the server said about the operator's rights and a moved server waiting for a decision reach
// the status object on its own thread, in the order the worker found them; the operator's
// decision to follow goes back to the connection. They go through the status object's hand-over rather
// than queued signals, whose arguments Qt passes between the threads in a way ThreadSanitizer
// cannot follow.
void linkStatusToConnection(VeZED &status, Connection &connection);

} // namespace vezed
