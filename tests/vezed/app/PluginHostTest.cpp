// A QML host that knows nothing of the program: it links no application code and finds the
// module only through the plugin library and its qmldir.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Collects what the process writes to its standard output while it lives.
class StdoutCapture {
public:
    // Flushes stdout so text buffered earlier goes to the real output. It then points file
    // descriptor 1 at a temporary file, keeping a duplicate of the old one.
    StdoutCapture()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
    }
    // Restores stdout even when finish was never called.
    ~StdoutCapture() { restore(); }

    // Ends the capture and returns everything written during it, read from the file's start.
    QByteArray finish()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // An m_saved of -1 marks the capture as over, so a second restore does nothing. The flush
        // pushes buffered text into the file before the descriptor is swapped back.
        if (m_saved >= 0) {
            std::fflush(stdout);
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// Loads the VeZED module from VEZED_PLUGIN_IMPORT_DIR into a bare QML engine and checks what it
// provides.
class PluginHostTest : public QObject {
    Q_OBJECT

private:
    // Errors of the last create, kept for failure messages.
    QString m_lastErrors;

    // Compiles the source as if it came from qrc:/host.qml. The result is null when the component
    // fails, with the reason left in m_lastErrors.
    std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &source)
    {
        QQmlComponent component(&engine);
        component.setData(source, QUrl("qrc:/host.qml"));
        std::unique_ptr<QObject> object(component.create());
        m_lastErrors = component.errorString();
        return object;
    }

private slots:
    void typesComeFromThePluginAndItsLogStaysSilent()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(VEZED_PLUGIN_IMPORT_DIR));

        StdoutCapture capture;
        // Setting this property writes a debug record through the program's log.
        auto object = create(engine, R"(
            import QtQuick
            import VeZED 5.1
            QtObject {
                property var navigator: SettingsNavigator { autoStartDownloadingProject: true }
                property var undo: UndoManager {}
                property var variable: Variable { name: "Tank.Level" }
                property var status: VeZED {}
                property var settings: Config {}
                property color labelColor: VxQmlDefs.labelTextColor
            })");
        // The capture ends right after creation, before any check can return early.
        const QByteArray written = capture.finish();

        QVERIFY2(object, qPrintable(m_lastErrors));
        // Each property must hold an object of the program's own C++ class, named with its
        // namespace.
        const struct {
            const char *property;
            const char *className;
        } expected[] = {
            {"navigator", "vezed::SettingsNavigator"},
            {"undo", "vezed::gui::UndoManager"},
            {"variable", "vezed::Variable"},
            {"status", "vezed::VeZED"},
            {"settings", "vezed::Config"},
        };
        for (const auto &e : expected) {
            auto *element = object->property(e.property).value<QObject *>();
            QVERIFY2(element, e.property);
            QCOMPARE(element->metaObject()->className(), e.className);
        }
        QCOMPARE(object->property("variable").value<QObject *>()->property("name").toString(), "Tank.Level");
        QCOMPARE(object->property("labelColor").value<QColor>(), QColor("#ffffff"));
        // The autostart record must not reach stdout: loaded as a plugin, the program's log stays
        // quiet.
        QVERIFY2(!written.contains("Autostart download"), written.constData());
    }

    void generatedRegistrationOffersBothModuleVersions()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(VEZED_PLUGIN_IMPORT_DIR));
        // Both module versions must be able to create a Variable.
        for (const char *version : {"5.0", "5.1"}) {
            const QByteArray source =
                QByteArray("import QtQml\nimport VeZED ") + version + "\nQtObject { property var v: Variable {} }";
            auto object = create(engine, source);
            QVERIFY2(object, qPrintable(version + m_lastErrors));
            QVERIFY(object->property("v").value<QObject *>());
        }
    }

    void inputPanelStandsInForTheVirtualKeyboard()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(VEZED_PLUGIN_IMPORT_DIR));
        auto object = create(engine, "import QtQuick\nimport VeZED\nimport VxVirtualKeyboard\nInputPanel {}");
        QVERIFY(object);
        // Importing VxVirtualKeyboard gives an InputPanel backed by vezed::gui::FakeInputPanel.
        QCOMPARE(object->metaObject()->className(), "vezed::gui::FakeInputPanel");
    }
};

// QTest's own application object runs these tests, not the program's System.
QTEST_MAIN(PluginHostTest)
#include "PluginHostTest.moc"
