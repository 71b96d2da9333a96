#pragma once

class QObject;

namespace vezed::apps {

// Discovery records are made on the application manager's worker thread, but from the
// hand-over on they belong to the GUI thread: QML reads them there and a project record's
// version-check timer must run there. A QObject can only be given away by its own thread,
// so each record does it as it is made. Records with a parent follow the parent instead.
void moveToApplicationThread(QObject *record);

} // namespace vezed::apps
