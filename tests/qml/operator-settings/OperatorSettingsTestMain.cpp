// The Operators section inside a real application object whose working directory has no
// operators yet. The test reads what the panel wrote through TestFiles: the operators'
// document and the journal's day files.
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"

#include "WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

class TestFiles : public QObject {
    Q_OBJECT
    // Where the test saves its pictures of the page (for the documentation), from the
    // environment's VEZED_SCREENSHOT_DIR; empty, the default: none are saved.
    Q_PROPERTY(QString screenshotFolder READ screenshotFolder CONSTANT)

public:
    QString screenshotFolder() const { return qEnvironmentVariable("VEZED_SCREENSHOT_DIR"); }

    // The file at `path` (relative to the working directory), or "" when there is none.
    Q_INVOKABLE QString read(const QString &path) const
    {
        QFile file(path);
        // Far above what the test makes: a runaway file is not read whole.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(1024 * 1024)) : QString();
    }

    // Every file of `folder`, one after the other in name order.
    Q_INVOKABLE QString readFolder(const QString &folder) const
    {
        QString all;
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            all += read(dir.filePath(name));
        }
        return all;
    }
};

} // namespace

int main(int argc, char **argv)
{
    vezedtest::WorkingDirectory workingDirectory;
    if (!workingDirectory.isValid()) {
        return 2;
    }
    vezed::VeZedPlugin::regTypes("VeZED", false);
    vezed::System system(argc, argv);
    TestFiles files;
    qmlRegisterSingletonInstance("VeZEDTest", 1, 0, "TestFiles", &files);
    return quick_test_main(argc, argv, "vezed_operator_settings", VEZED_QUICK_TEST_DIR);
}

#include "OperatorSettingsTestMain.moc"
