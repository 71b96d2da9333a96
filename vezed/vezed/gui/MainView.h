#pragma once

#include <QQuickView>

namespace vezed::gui {

class UndoManager;

// The program's one window. Closing it asks the page history first, which may keep the
// window open (for example to leave a settings page instead).
class MainView : public QQuickView {
    Q_OBJECT

public:
    // The view runs its pages in `engine`, which it does not own. Without a history the window
    // closes as any other.
    explicit MainView(QQmlEngine *engine, UndoManager *history = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    UndoManager *m_history;
};

} // namespace vezed::gui
