/*
 * Defines the constructor alone; it only forwards the parent.
 */
#include "vezed/gui/FakeInputPanel.h"

namespace vezed::gui {

FakeInputPanel::FakeInputPanel(QQuickItem *parent) : QQuickItem(parent) {}

} // namespace vezed::gui
