#pragma once

class QObject;

namespace vezed {

// Records made on a worker thread (discovery's applications, services and project records)
// belong to the GUI thread from their hand-over on: QML reads them there and a project
// record's version-check timer must run there. A QObject can only be given away by its own
// thread, so each record does it as it is made. Records with a parent follow the parent.
void moveToApplicationThread(QObject *record);

} // namespace vezed
