#pragma once

#include <QQuickItem>

namespace vezed::gui {

// Stands in for the virtual keyboard's input panel when that keyboard is not in use: an
// empty item that never becomes visible by itself, so pages keep the whole window.
class FakeInputPanel : public QQuickItem {
    Q_OBJECT

public:
    explicit FakeInputPanel(QQuickItem *parent = nullptr);
};

} // namespace vezed::gui
