// The download manager's face to the pages without any transfer: the status rule, the
// property setters and the module registration.
#include "vezed/app/VeZedPlugin.h"
#include "vezed/download/DownloadManager.h"

#include <QMetaType>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vezed::DownloadManager;
using Status = vezed::DownloadManager::DownloadStatus;

class DownloadManagerPropertiesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { vezed::VeZedPlugin::regTypes("VeZED", false); }

    void statusRule_data()
    {
        QTest::addColumn<QList<Status>>("before");
        QTest::addColumn<Status>("requested");
        QTest::addColumn<Status>("expected");

        QTest::newRow("idle starts a run") << QList<Status>{} << DownloadManager::DOWNLOADSTATUS_INPROGRESS
                                           << DownloadManager::DOWNLOADSTATUS_INPROGRESS;
        QTest::newRow("idle takes no final status")
            << QList<Status>{} << DownloadManager::DOWNLOADSTATUS_CANCELED << DownloadManager::DOWNLOADSTATUS_OK;
        QTest::newRow("a run takes a final status")
            << QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS}
            << DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR << DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR;
        QTest::newRow("a run may end OK") << QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS}
                                          << DownloadManager::DOWNLOADSTATUS_OK << DownloadManager::DOWNLOADSTATUS_OK;
        QTest::newRow("the first final status wins")
            << QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_CANCELED}
            << DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR << DownloadManager::DOWNLOADSTATUS_CANCELED;
        QTest::newRow("a final status gives way to a new run")
            << QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_ARCHIVE_ERROR}
            << DownloadManager::DOWNLOADSTATUS_INPROGRESS << DownloadManager::DOWNLOADSTATUS_INPROGRESS;
    }

    void statusRule()
    {
        QFETCH(QList<Status>, before);
        QFETCH(Status, requested);
        QFETCH(Status, expected);
        DownloadManager manager;
        for (Status status : before) {
            manager.trySetStatus(status);
        }
        const Status previous = manager.getStatus();
        QSignalSpy changed(&manager, &DownloadManager::statusChanged);

        manager.trySetStatus(requested);

        QCOMPARE(manager.getStatus(), expected);
        QCOMPARE(changed.count(), expected == previous ? 0 : 1);
        if (!changed.isEmpty()) {
            QCOMPARE(changed.first().at(0).value<Status>(), expected);
        }
    }

    void settersSignalOnlyChanges()
    {
        DownloadManager manager;
        QSignalSpy url(&manager, &DownloadManager::urlChanged);
        QSignalSpy archive(&manager, &DownloadManager::archiveChanged);
        QSignalSpy timeout(&manager, &DownloadManager::timeoutChanged);
        QSignalSpy localPath(&manager, &DownloadManager::localPathChanged);

        manager.setUrl("http://127.0.0.1:8080/projects/demo 5.1.2.zip");
        // The same address in its encoded spelling is no change.
        manager.setUrl("http://127.0.0.1:8080/projects/demo%205.1.2.zip");
        manager.setArchive(true);
        manager.setTimeout(-1);
        manager.setLocalPath("profiles/demo/project");
        manager.setLocalPath("profiles/demo/project");

        QCOMPARE(url.count(), 1);
        QCOMPARE(url.first().at(0).toString(), QStringLiteral("http://127.0.0.1:8080/projects/demo 5.1.2.zip"));
        QCOMPARE(manager.getUrl(), url.first().at(0).toString());
        QCOMPARE(archive.count(), 0);
        QCOMPARE(timeout.count(), 0);
        QCOMPARE(localPath.count(), 1);
    }

    void bodyLimitDependsOnTheMode_data()
    {
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<qint64>("set");
        QTest::addColumn<qint64>("expected");
        const qint64 cap = DownloadManager::MEMORY_BODY_LIMIT;
        QTest::newRow("memory, own cap") << QString() << qint64(0) << cap;
        QTest::newRow("memory, smaller") << QString() << qint64(1000) << qint64(1000);
        QTest::newRow("memory, never above the cap") << QString() << cap * 10 << cap;
        QTest::newRow("file, no limit") << QStringLiteral("a/b.xml") << qint64(0) << qint64(0);
        QTest::newRow("file, set") << QStringLiteral("a/b.xml") << cap * 10 << cap * 10;
        QTest::newRow("file, negative is none") << QStringLiteral("a/b.xml") << qint64(-5) << qint64(0);
    }

    void bodyLimitDependsOnTheMode()
    {
        QFETCH(QString, localPath);
        QFETCH(qint64, set);
        QFETCH(qint64, expected);
        DownloadManager manager;
        manager.setLocalPath(localPath);
        manager.setBodyLimit(set);
        QCOMPARE(manager.getBodyLimit(), expected);
    }

    void cancelWhileIdleChangesNothing()
    {
        DownloadManager manager;
        QSignalSpy changed(&manager, &DownloadManager::statusChanged);
        QSignalSpy finished(&manager, &DownloadManager::allFinished);
        manager.cancel();
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(finished.count(), 0);
    }

    void pagesCreateAndDriveIt()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\n"
                          "import VeZED\n"
                          "DownloadManager {\n"
                          "    url: \"http://127.0.0.1:8080/lang.zip\"\n"
                          "    archive: false\n"
                          "    timeout: 6\n"
                          "    property bool idle: status === DownloadManager.DOWNLOADSTATUS_OK\n"
                          "    property int archiveError: DownloadManager.DOWNLOADSTATUS_ARCHIVE_ERROR\n"
                          "    function startRun() { status = DownloadManager.DOWNLOADSTATUS_INPROGRESS }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *manager = qobject_cast<DownloadManager *>(object.get());
        QVERIFY(manager != nullptr);
        QCOMPARE(manager->getUrl(), QStringLiteral("http://127.0.0.1:8080/lang.zip"));
        QCOMPARE(manager->getArchive(), false);
        QCOMPARE(manager->getTimeout(), 6);
        QCOMPARE(object->property("idle").toBool(), true);
        QCOMPARE(object->property("archiveError").toInt(), 4);

        QMetaObject::invokeMethod(object.get(), "startRun");
        QCOMPARE(manager->getStatus(), DownloadManager::DOWNLOADSTATUS_INPROGRESS);
    }

    void extractionResultCanTravelQueued()
    {
        const QMetaType type = QMetaType::fromName("::vezed::PackageExtractor::ExtractStatus");
        QVERIFY(type.isValid());
        QCOMPARE(type, QMetaType::fromType<vezed::PackageExtractor::ExtractStatus>());
    }
};

QTEST_MAIN(DownloadManagerPropertiesTest)
#include "DownloadManagerPropertiesTest.moc"
