#include "vezed/app/VeZedPlugin.h"

#include <QObject>
#include <QtQuickTest>

// Registers the module before the test files are loaded.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { vezed::VeZedPlugin::regTypes("VeZED", true); }
};

QUICK_TEST_MAIN_WITH_SETUP(vezed_qml, QmlTestSetup)

#include "QmlTestMain.moc"
