/*
 * Checks the helpers that load and save settings documents. It checks that one engine loads a
 * document again after it is rewritten on disk. It checks that a document that cannot be read
 * gives a null object and an error naming its path. It checks that cleanup removes only the
 * leftover temporaries of one named document, and that a save leaves nothing in the folder but the
 * document.
 */
#include "vezed/support/QmlText.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Settings documents are read with an engine the program keeps for its whole run: a document
// rewritten on disk must be read as it is now, never as the engine first compiled it.
class QmlDocumentTest : public QObject {
    Q_OBJECT

private:
    // Writes a small document whose value property holds the given number. Truncate stops a
    // rewrite from keeping the tail of an earlier, longer file. A failed QVERIFY here returns only
    // from this helper, so the caller keeps going and fails on its own check.
    static void write(const QString &path, int value)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("import QtQml\nQtObject { property int value: " + QByteArray::number(value) + " }\n");
    }

private slots:
    void aRewrittenDocumentIsReadAnewByTheSameEngine()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath("config.qml");
        QQmlEngine engine;
        // Each pass loads a different number. A component cached from the first load would give 1
        // on the second pass, and the comparison below would catch it.
        for (const int value : {1, 2, 3}) {
            write(path, value);
            QString error;
            // The test owns the created object, so the unique_ptr destroys it before the next
            // rewrite.
            const std::unique_ptr<QObject> object(vezed::instantiateQmlObject<QObject>(engine, path, &error));
            QVERIFY2(object != nullptr, qPrintable(error));
            QCOMPARE(object->property("value").toInt(), value);
        }
    }

    // A save killed before its rename leaves a temporary file holding the document's secrets;
    // the next start removes such remains of that document and nothing else.
    void theRemainsOfUnfinishedSavesAreRemovedAndNothingElse_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("removed");
        QTest::newRow("this build's save") << "profcfg.qml.saving-a1B2c3" << true;
        QTest::newRow("an older build's save") << "profcfg.qml.Xy7QpZ" << true;
        QTest::newRow("an older build's save, digits") << "profcfg.qml.123456" << true;
        // "backup" is six characters like the removed suffixes, yet it must stay, so length alone
        // does not decide what gets removed.
        QTest::newRow("a hand-made backup") << "profcfg.qml.backup" << false;
        QTest::newRow("the document itself") << "profcfg.qml" << false;
        QTest::newRow("another document's save") << "config.qml.saving-a1B2c3" << false;
        // The five and seven character rows pin the suffix length exactly: one character more or
        // less leaves the file in place.
        QTest::newRow("five characters") << "profcfg.qml.a1B2c" << false;
        QTest::newRow("seven characters") << "profcfg.qml.a1B2c3d" << false;
        QTest::newRow("a prefix of the name") << "xprofcfg.qml.saving-a1B2c3" << false;
    }
    void theRemainsOfUnfinishedSavesAreRemovedAndNothingElse()
    {
        QFETCH(QString, entry);
        QFETCH(bool, removed);
        QTemporaryDir directory;
        write(directory.filePath(entry), 1);
        // Cleanup is given the document's path, not the folder, and matches leftovers against that
        // file name only; this is why the config.qml and xprofcfg.qml rows survive.
        vezed::removeUnfinishedSaves(directory.filePath("profcfg.qml"));
        QCOMPARE(!QFile::exists(directory.filePath(entry)), removed);
    }

    void aSaveLeavesOnlyTheDocument()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath("config.qml");
        QVERIFY(vezed::writeQmlSettingsFile(path, "import QtQml\nQtObject {}\n"));
        // QDir::Hidden is included so a dot-named temporary left by the save would also show up;
        // the list must be exactly the document.
        QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.qml"});
    }

    void aDocumentThatCannotBeReadGivesNothingAndSaysWhich()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath("missing.qml");
        QQmlEngine engine;
        QString error;
        // The file was never written, so loading must fail with a null result, and the error text
        // must name the path that was tried.
        QCOMPARE(vezed::instantiateQmlObject<QObject>(engine, path, &error), nullptr);
        QVERIFY2(error.contains(path), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(QmlDocumentTest)
#include "QmlDocumentTest.moc"
