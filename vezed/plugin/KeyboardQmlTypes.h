#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The input panel of the module "VxVirtualKeyboard" as tools see it: the program's stand-in,
// which regTypes registers unless the real keyboard's plugin brings its own panel. Only moc
// reads this file, like RegisteredQmlTypes.h.
namespace vezed::qmltooling {

struct InputPanelElement {
    Q_GADGET
    QML_FOREIGN(vezed::gui::FakeInputPanel)
    QML_NAMED_ELEMENT(InputPanel)
};

} // namespace vezed::qmltooling
