/*
 * Hands a record that has no parent to the application object's thread, and does nothing when it
 * is already there.
 */
#include "vezed/discovery/RecordThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace vezed::apps {

void moveToApplicationThread(QObject *record)
{
    const QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is no thread to give the record to.
    if (application == nullptr || record->parent() != nullptr || record->thread() == application->thread()) {
        return;
    }
    record->moveToThread(application->thread());
}

} // namespace vezed::apps
