#pragma once

#include <QQuickView>

namespace vezed::gui {

// The program's one window. Closing it asks the undo manager first.
class MainView : public QQuickView {
    Q_OBJECT

public:
    using QQuickView::QQuickView;

protected:
    bool event(QEvent *event) override;
};

} // namespace vezed::gui
