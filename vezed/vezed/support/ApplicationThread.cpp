/*
 * Hands a parentless record to the application object's thread. Nothing happens without an
 * application, when the record has a parent, or when it is already there.
 */
#include "vezed/support/ApplicationThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace vezed {

void moveToApplicationThread(QObject *record)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || record->parent() != nullptr || record->thread() == application->thread()) {
        return;
    }
    record->moveToThread(application->thread());
}

} // namespace vezed
