/*
 * Routes the window's close request through the page history, so the history can keep the window
 * open.
 */
#include "vezed/gui/MainView.h"

#include "vezed/gui/UndoManager.h"

#include <QEvent>

namespace vezed::gui {

MainView::MainView(QQmlEngine *engine, UndoManager *history) : QQuickView(engine, nullptr), m_history(history) {}

bool MainView::event(QEvent *event)
{
    // A close the history refuses is accepted and consumed here, so QQuickView never handles it
    // and the window stays open.
    if (event->type() == QEvent::Close && m_history != nullptr && !m_history->shouldExitApplication()) {
        event->accept();
        return true;
    }
    return QQuickView::event(event);
}

} // namespace vezed::gui
