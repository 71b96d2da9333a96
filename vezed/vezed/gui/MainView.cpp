#include "vezed/gui/MainView.h"

#include "vezed/System.h"

#include <QCoreApplication>
#include <QEvent>

namespace vezed::gui {

bool MainView::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        auto *system = qobject_cast<System *>(QCoreApplication::instance());
        if (system != nullptr && !system->getUndoManager()->shouldExitApplication()) {
            event->accept();
            return true;
        }
    }
    return QQuickView::event(event);
}

} // namespace vezed::gui
