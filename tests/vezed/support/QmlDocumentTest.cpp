#include "vezed/support/QmlText.h"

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
        for (const int value : {1, 2, 3}) {
            write(path, value);
            QString error;
            const std::unique_ptr<QObject> object(vezed::instantiateQmlObject<QObject>(engine, path, &error));
            QVERIFY2(object != nullptr, qPrintable(error));
            QCOMPARE(object->property("value").toInt(), value);
        }
    }

    void aDocumentThatCannotBeReadGivesNothingAndSaysWhich()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath("missing.qml");
        QQmlEngine engine;
        QString error;
        QCOMPARE(vezed::instantiateQmlObject<QObject>(engine, path, &error), nullptr);
        QVERIFY2(error.contains(path), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(QmlDocumentTest)
#include "QmlDocumentTest.moc"
