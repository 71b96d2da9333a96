// The download manager holds every body to its publisher's signature when a key is set: the
// signature beside the file on the simulator's update server, made by the minisign tool at
// test time, must verify with the key and name the file. Refused bodies reach nobody and
// leave the target and temp/ as they were; without a key no signature is asked for, everything
// comes as before and is shown as unsigned.
#include "DownloadTestSupport.h"
#include "MinisignTool.h"
#include "RedirectServer.h"
#include "RefusedAddresses.h"
#include "TlsTestCertificate.h"

#include "vezed/download/DownloadManager.h"
#include "vezed/download/PublisherKey.h"

#include "UpdateServer.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "WorkingDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <optional>

using vezed::DownloadManager;
using Status = vezed::DownloadManager::DownloadStatus;
using SignatureState = vezed::DownloadManager::SignatureState;

namespace {

// Memory gives the manager no local path, since targetOf returns an empty string, so the body can
// only arrive through the run's data; File writes it to FILE_TARGET; Archive also turns on
// setArchive and unpacks into ARCHIVE_TARGET.
enum class Mode { Memory, File, Archive };

// What is done to the published file or its signature after it was signed.
enum class Tamper {
    // The publisher's signature, left exactly as the tool wrote it; rows without a key use it too,
    // where it must not even be asked for.
    None,
    // One byte of the file changed after signing.
    BodyByte,
    // One character of the signature line changed.
    SignatureByte,
    // Signed, but with another key than the publisher's.
    OtherKey,
    // A good signature of the same bytes published under another name.
    OtherFile,
    // No signature beside the file.
    NoSignature,
};

// Relative paths, so they resolve against the current directory, which initTestCase switches to a
// scratch one before any test writes here.
const QString FILE_TARGET = QStringLiteral("profiles/demo/projdesc.xml");
const QString ARCHIVE_TARGET = QStringLiteral("profiles/demo/project");
// init writes these before each test, and verifyTargetsKept compares against them to show that a
// refused run left both targets alone.
const QByteArray OLD_DESCRIPTOR = "<projects><project name=\"old\"/></projects>\n";
const QByteArray OLD_PAGE = "Item { objectName: \"old\" }\n";
// The body published in File and Memory modes; Archive publishes m_package instead.
const QByteArray DESCRIPTOR = "<?xml version=\"1.0\"?>\n<projects><project name=\"demo\"/></projects>\n";

// Maps a mode to the manager's local path; for example Mode::File gives
// "profiles/demo/projdesc.xml" and Mode::Memory gives an empty string.
QString targetOf(Mode mode)
{
    return mode == Mode::File ? FILE_TARGET : mode == Mode::Archive ? ARCHIVE_TARGET : QString();
}

// File and Memory share "demo.xml", so each row's publish overwrites the same file and signature
// that the previous row left.
QString publishedName(Mode mode)
{
    return mode == Mode::Archive ? QStringLiteral("demo-5.1.2.0.zip") : QStringLiteral("demo.xml");
}

} // namespace

// Registers both enums with the meta-type system so QTest::addColumn and QFETCH can carry them in
// data rows.
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Tamper)

class SignedDownloadTest : public QObject {
    Q_OBJECT

private:
    // The directory the update server serves; it also holds the tool's keys and the scratch zip.
    vezedtest::TempDir m_site;
    // Optional so it is entered only after the tool check in initTestCase, and reset in
    // cleanupTestCase after the server has stopped.
    std::optional<vezedtest::WorkingDirectory> m_work;
    // Serves m_site on loopback, on the port it is given when started with port 0.
    std::unique_ptr<vezudesim::UpdateServer> m_server;
    // Makes and holds the "publisher" and "other" keys under m_site, signs published files and
    // verifies them.
    std::unique_ptr<vezedtest::MinisignTool> m_tool;
    // The base64 key line that rows with a key set hand to the manager and that keyLine is
    // expected to return.
    QString m_publisherKey;
    // A second, distinct key, used only by the OtherKey row and for the signer id that row
    // expects.
    QString m_otherKey;
    // The bytes of a zip built from packageEntries, made once in initTestCase and published by
    // every Archive row.
    QByteArray m_package;

    // Absolute path of `name` under the served projects directory; an empty name yields the
    // directory itself, which initTestCase creates.
    QString sitePath(const QString &name) const
    {
        return QString::fromStdString(m_site.path().string()) + "/projects/" + name;
    }

    // The server's address for the same file, so sitePath(name) and url(name) always name one
    // published file.
    QString url(const QString &name) const
    {
        return QString::fromStdString(m_server->url("/projects/" + name.toStdString()));
    }

    // Publishes `content` as `name` and signs it the way the row asks.
    void publish(const QString &name, const QByteArray &content, Tamper tamper, bool legacy) const
    {
        // The signature sits beside the file as path plus ".minisig", which is where the server
        // serves it from.
        const QString path = sitePath(name);
        vezedtest::writeText(path, content);
        // Drops any earlier row's signature, so a NoSignature row really finds none even though
        // modes share a name.
        QFile::remove(path + ".minisig");
        // Every row except NoSignature is signed first; body and signature are changed only
        // afterwards, so the signature stays well formed.
        switch (tamper) {
        // None, BodyByte and SignatureByte are all signed by the publisher's own key.
        case Tamper::None:
        case Tamper::BodyByte:
        case Tamper::SignatureByte:
            QVERIFY(m_tool->sign("publisher", path, legacy));
            break;
        // A valid signature, but made with a key the manager was not given.
        case Tamper::OtherKey:
            QVERIFY(m_tool->sign("other", path, legacy));
            break;
        // Signs an identical copy under another name and writes that signature beside the
        // published file, so the bytes match while the signature is made for the other name.
        case Tamper::OtherFile: {
            const QString elsewhere = sitePath("other-" + name);
            vezedtest::writeText(elsewhere, content);
            QVERIFY(m_tool->sign("publisher", elsewhere, legacy, path + ".minisig"));
            // The copy is deleted so the server offers only the published name.
            QFile::remove(elsewhere);
            break;
        }
        case Tamper::NoSignature:
            break;
        }
        // Flips the lowest bit of the middle byte; for a 10-byte body byte 5 changes, 'a' (0x61)
        // becoming '`' (0x60), so the signature no longer matches.
        if (tamper == Tamper::BodyByte) {
            QByteArray changed = content;
            changed[changed.size() / 2] = static_cast<char>(changed.at(changed.size() / 2) ^ 0x01);
            vezedtest::writeText(path, changed);
        }
        // The signature file is split into lines, and at least four are required before index 1 is
        // touched.
        if (tamper == Tamper::SignatureByte) {
            QByteArray signature = vezedtest::readText(path + ".minisig").toUtf8();
            QList<QByteArray> lines = signature.split('\n');
            QVERIFY(lines.size() >= 4);
            // Well inside the signature bytes, past algorithm and key id.
            char &c = lines[1][60];
            // Choosing 'B' when the character was 'A' and 'A' otherwise guarantees the byte really
            // changes.
            c = c == 'A' ? 'B' : 'A';
            vezedtest::writeText(path + ".minisig", lines.join('\n'));
        }
    }

    // Archive rows publish the zip; File and Memory rows publish DESCRIPTOR.
    static QByteArray bodyOf(Mode mode, const QByteArray &package)
    {
        return mode == Mode::Archive ? package : DESCRIPTOR;
    }

    // Checks both targets whatever the mode; the archive target must still hold only main.qml,
    // with nothing unpacked from the package.
    static void verifyTargetsKept()
    {
        QCOMPARE(vezedtest::readText(FILE_TARGET).toUtf8(), OLD_DESCRIPTOR);
        QCOMPARE(vezedtest::entriesUnder(ARCHIVE_TARGET), QStringList{"main.qml"});
        QCOMPARE(vezedtest::readText(ARCHIVE_TARGET + "/main.qml").toUtf8(), OLD_PAGE);
    }

    // No signature is ever stored: not beside a target, not in temp/.
    static void verifyNoSignatureStored()
    {
        // Walks the whole working directory, hidden entries included, so a signature saved
        // anywhere below it is caught.
        for (const QString &entry : vezedtest::entriesUnder(QStringLiteral("."))) {
            QVERIFY2(!entry.endsWith(QLatin1String(".minisig")), qPrintable(entry));
        }
    }

private slots:
    // A missing tool fails the whole test rather than skipping it.
    void initTestCase()
    {
        if (vezedtest::MinisignTool::program().isEmpty()) {
            QFAIL("the minisign tool is not installed (scripts/install-deps installs it)");
        }
        // The working directory comes first, so every relative target and temp/ lands inside it.
        m_work.emplace();
        QVERIFY(m_work->isValid());
        m_tool = std::make_unique<vezedtest::MinisignTool>(QString::fromStdString(m_site.file("keys")));
        m_publisherKey = m_tool->makeKey("publisher");
        m_otherKey = m_tool->makeKey("other");
        QVERIFY(!m_publisherKey.isEmpty());
        QVERIFY(!m_otherKey.isEmpty());
        // The OtherKey row means something only if the two keys differ.
        QVERIFY(m_publisherKey != m_otherKey);

        // Creates the served projects directory before anything is published into it.
        QDir().mkpath(sitePath(QString()));
        // The zip is written to a scratch file and read back, so m_package holds exactly the bytes
        // of a real archive.
        const std::string scratch = m_site.file("scratch.zip");
        vezedtest::writeZip(scratch, vezedtest::packageEntries());
        m_package = QByteArray::fromStdString(vezedtest::readFile(scratch));
        m_server = std::make_unique<vezudesim::UpdateServer>(m_site.path().string(), "127.0.0.1", 0);
        m_server->start();
    }

    // Stops the server before leaving the working directory.
    void cleanupTestCase()
    {
        m_server->stop();
        m_work.reset();
    }

    // Each test starts from an empty temp/ and from the old contents of both targets.
    void init()
    {
        QDir(QStringLiteral("profiles")).removeRecursively();
        QDir(QStringLiteral("temp")).removeRecursively();
        vezedtest::writeText(FILE_TARGET, OLD_DESCRIPTOR);
        vezedtest::writeText(ARCHIVE_TARGET + "/main.qml", OLD_PAGE);
    }

    // Three modes times eight cases times two signature forms, minus the legacy form of the two
    // NoSignature cases, gives 42 rows.
    void signatureDecidesWhetherTheBodyIsUsed_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("keySet");
        QTest::addColumn<Status>("status");
        QTest::addColumn<SignatureState>("state");
        // Expectations that do not depend on mode or form; the loops below add those two.
        struct Case {
            const char *tag;
            Tamper tamper;
            bool keySet;
            Status status;
            SignatureState state;
        };
        const Case cases[] = {
            {"good", Tamper::None, true, DownloadManager::DOWNLOADSTATUS_OK, DownloadManager::SIGNATURESTATE_VERIFIED},
            {"one byte of the body changed", Tamper::BodyByte, true, DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID,
             DownloadManager::SIGNATURESTATE_REFUSED},
            {"signature changed", Tamper::SignatureByte, true, DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID,
             DownloadManager::SIGNATURESTATE_REFUSED},
            {"signed by another key", Tamper::OtherKey, true, DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER,
             DownloadManager::SIGNATURESTATE_REFUSED},
            {"trusted comment for another file", Tamper::OtherFile, true,
             DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID, DownloadManager::SIGNATURESTATE_REFUSED},
            {"no signature with a key", Tamper::NoSignature, true, DownloadManager::DOWNLOADSTATUS_NOT_SIGNED,
             DownloadManager::SIGNATURESTATE_REFUSED},
            {"no signature without a key", Tamper::NoSignature, false, DownloadManager::DOWNLOADSTATUS_OK,
             DownloadManager::SIGNATURESTATE_UNSIGNED},
            // Not even asked for: nothing is learnt about a signer.
            {"signature without a key", Tamper::None, false, DownloadManager::DOWNLOADSTATUS_OK,
             DownloadManager::SIGNATURESTATE_UNSIGNED},
        };
        for (const Mode mode : {Mode::Archive, Mode::File, Mode::Memory}) {
            for (const Case &c : cases) {
                for (const bool legacy : {false, true}) {
                    // With nothing signed, the legacy form would only repeat the prehashed row.
                    if (c.tamper == Tamper::NoSignature && legacy) {
                        continue;
                    }
                    // For example "package, good, prehashed" or "file, signed by another key,
                    // legacy".
                    const QByteArray tag = QByteArray(mode == Mode::Archive ? "package"
                                                      : mode == Mode::File  ? "file"
                                                                            : "memory") +
                                           ", " + c.tag + (legacy ? ", legacy" : ", prehashed");
                    QTest::newRow(tag.constData()) << mode << c.tamper << legacy << c.keySet << c.status << c.state;
                }
            }
        }
    }

    void signatureDecidesWhetherTheBodyIsUsed()
    {
        QFETCH(Mode, mode);
        QFETCH(Tamper, tamper);
        QFETCH(bool, legacy);
        QFETCH(bool, keySet);
        QFETCH(Status, status);
        QFETCH(SignatureState, state);
        const QString name = publishedName(mode);
        publish(name, bodyOf(mode, m_package), tamper, legacy);
        // Taken after publish and before the run, so a refused run can be shown to have left temp/
        // exactly as it found it.
        const QStringList tempBefore = vezedtest::entriesUnder(QStringLiteral("temp"));
        // Captures down to Debug, so the Error record of a refusal is sure to be among the
        // records.
        vezedtest::LogCapture log(common::LogLevel::Debug);
        DownloadManager manager;
        manager.setUrl(url(name));
        manager.setLocalPath(targetOf(mode));
        manager.setArchive(mode == Mode::Archive);
        // Without a key the manager must neither fetch nor judge a signature.
        if (keySet) {
            manager.setPublisherKey(m_publisherKey);
        }
        vezedtest::RunRecorder run(manager);

        manager.download();
        // Exactly one finished and one downloaded signal are expected below, refused runs
        // included.
        QVERIFY(run.waitForEnd());

        QCOMPARE(manager.getStatus(), status);
        QCOMPARE(manager.getSignatureState(), state);
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.downloaded.count(), 1);
        // A signer id is expected only when a key was set and a signature was published; without a
        // key nothing about a signer may be learnt.
        const bool signatureThere = keySet && tamper != Tamper::NoSignature;
        // The signer is the key that actually signed, so the OtherKey row expects the other key's
        // id while BodyByte and SignatureByte still expect the publisher's.
        const QString signer = tamper == Tamper::OtherKey ? vezed::PublisherKey().keyId(m_otherKey)
                                                          : vezed::PublisherKey().keyId(m_publisherKey);
        QCOMPARE(manager.getSignerKeyId(), signatureThere ? signer : QString());
        verifyNoSignatureStored();

        // A refused run must log an Error naming the address, emit no data and change neither the
        // targets nor temp/.
        if (status != DownloadManager::DOWNLOADSTATUS_OK) {
            bool recorded = false;
            for (const vezedtest::LogCapture::Record &record : log.records()) {
                recorded = recorded || (record.level == common::LogLevel::Error &&
                                        record.line.find("refused") != std::string::npos &&
                                        record.line.find(url(name).toStdString()) != std::string::npos);
            }
            QVERIFY2(recorded, "an Error record naming the address");
            QCOMPARE(run.data.count(), 0);
            verifyTargetsKept();
            QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), tempBefore);
            return;
        }
        // On success, each mode shows the body where that mode puts it.
        switch (mode) {
        case Mode::Memory:
            QCOMPARE(run.data.count(), 1);
            QCOMPARE(run.data.first().at(0).toByteArray(), DESCRIPTOR);
            break;
        case Mode::File:
            QCOMPARE(vezedtest::readText(FILE_TARGET).toUtf8(), DESCRIPTOR);
            break;
        case Mode::Archive:
            // Page1.qml comes only from the published package, so its presence proves the archive
            // was unpacked over the target.
            QVERIFY(QFileInfo::exists(ARCHIVE_TARGET + "/pages/Page1.qml"));
            break;
        }
    }

    // A profile without a key makes the one request it made before signatures existed: the
    // body, and no ".minisig" (here one the server would never answer, which must not hold the
    // run either). With a key the signature is asked for and checked.
    void signatureIsFetchedOnlyWithAKey_data()
    {
        // One row without and one with a key for each of the three modes.
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("keySet");
        for (const Mode mode : {Mode::Archive, Mode::File, Mode::Memory}) {
            const char *name = mode == Mode::Archive ? "package" : mode == Mode::File ? "file" : "memory";
            QTest::addRow("%s, no key", name) << mode << false;
            QTest::addRow("%s, key", name) << mode << true;
        }
    }

    void signatureIsFetchedOnlyWithAKey()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, keySet);
        const QString name = publishedName(mode);
        const QByteArray body = bodyOf(mode, m_package);
        publish(name, body, Tamper::None, false);
        // The request path the manager's address carries; routes and the expected request list are
        // built from it.
        const QByteArray path = "/projects/" + name.toUtf8();
        // With no location, this server answers only its routes and closes every other request
        // unanswered.
        vezedtest::RedirectServer server;
        server.setRoute(path, {vezedtest::RedirectServer::okResponse(body)});
        // With a key the real signature is served; without one the route holds the connection open
        // with no answer, so a request for it would stall the run.
        server.setRoute(path + ".minisig", keySet
                                               ? vezedtest::RedirectServer::Route{vezedtest::RedirectServer::okResponse(
                                                     vezedtest::readText(sitePath(name) + ".minisig").toUtf8())}
                                               : vezedtest::RedirectServer::Route{{}, true});
        // The body and the signature come from this server alone, not from the update server.
        DownloadManager manager;
        manager.setUrl(server.url(QStringLiteral("http"), QString::fromUtf8(path)));
        manager.setLocalPath(targetOf(mode));
        manager.setArchive(mode == Mode::Archive);
        if (keySet) {
            manager.setPublisherKey(m_publisherKey);
        }
        vezedtest::RunRecorder run(manager);

        manager.download();
        // Well inside the time a signature fetch may wait for an answer.
        QVERIFY(run.waitForEnd(5000));

        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        // Request paths in arrival order: the body first, then the signature only when a key is
        // set.
        QCOMPARE(server.requestPaths(),
                 keySet ? (QList<QByteArray>{path, path + ".minisig"}) : QList<QByteArray>{path});
        QCOMPARE(manager.getSignatureState(),
                 keySet ? DownloadManager::SIGNATURESTATE_VERIFIED : DownloadManager::SIGNATURESTATE_UNSIGNED);
        QCOMPARE(manager.getSignerKeyId(), keySet ? vezed::PublisherKey().keyId(m_publisherKey) : QString());
        QCOMPARE(run.downloaded.count(), 1);
        verifyNoSignatureStored();
    }

    // The signature of an https address is not fetched over plain http either: a redirect
    // there ends the run refused, before the http address is reached.
    void signatureRedirectFromHttpsToHttpIsRefused()
    {
        // A certificate made by the openssl tool, the only one the test trusts.
        vezedtest::TlsTestCertificate certificate;
        QVERIFY2(certificate.isValid(), "the openssl tool makes the test's certificate");
        certificate.trustOnlyThis();
        // Has no location and no routes: it closes every request and counts connections, which
        // must stay at zero.
        vezedtest::RedirectServer listener;
        // Speaks https with the test certificate and answers every path without a route with a 302
        // to the listener's plain-http signature address.
        vezedtest::RedirectServer server(
            listener.url(QStringLiteral("http"), QStringLiteral("/demo.xml.minisig")).toUtf8(),
            certificate.serverConfiguration());
        QVERIFY(listener.isListening());
        QVERIFY(server.isListening());
        // Only the body has a route, so the signature request is the one that is redirected.
        server.setRoute("/demo.xml", {vezedtest::RedirectServer::okResponse(DESCRIPTOR)});
        const QStringList tempBefore = vezedtest::entriesUnder(QStringLiteral("temp"));
        vezedtest::LogCapture log(common::LogLevel::Debug);
        DownloadManager manager;
        manager.setUrl(server.url(QStringLiteral("https"), QStringLiteral("/demo.xml")));
        manager.setLocalPath(FILE_TARGET);
        manager.setArchive(false);
        manager.setPublisherKey(m_publisherKey);
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_REFUSED}));
        QCOMPARE(manager.getSignatureState(), DownloadManager::SIGNATURESTATE_REFUSED);
        // The body and the signature were both asked of the https server, and the redirect stopped
        // there.
        QCOMPARE(server.requestPaths(), (QList<QByteArray>{"/demo.xml", "/demo.xml.minisig"}));
        QCOMPARE(listener.connections(), 0);
        // Besides the refusal, the log must say why the redirect was not followed.
        QVERIFY(log.contains("an https address is not followed to plain http"));
        bool recorded = false;
        for (const vezedtest::LogCapture::Record &record : log.records()) {
            recorded = recorded || (record.level == common::LogLevel::Error &&
                                    record.line.find("refused redirect of") != std::string::npos);
        }
        QVERIFY2(recorded, "an Error record of the refused redirect");
        // The refused run left the file target and temp/ unchanged.
        verifyTargetsKept();
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), tempBefore);
    }

    // The signatures of the table are the tool's own: it agrees about the untouched one.
    void toolAgreesWithTheGoodSignature()
    {
        // Signs the package the way the good rows do, then lets the tool verify it.
        publish(publishedName(Mode::Archive), m_package, Tamper::None, false);
        QVERIFY(m_tool->verifies("publisher", sitePath(publishedName(Mode::Archive))));
    }

    // A key that does not parse must not let anything in unchecked: nothing is fetched.
    void unusableKeyRefusesBeforeFetching()
    {
        // Publishes a well-signed package, so only the key can be the cause of the refusal.
        publish(publishedName(Mode::Archive), m_package, Tamper::None, false);
        // The server's responses before the run; an unchanged value afterwards shows no request
        // was answered.
        const auto responses = m_server->responses();
        vezedtest::LogCapture log(common::LogLevel::Debug);
        DownloadManager manager;
        manager.setUrl(url(publishedName(Mode::Archive)));
        manager.setLocalPath(ARCHIVE_TARGET);
        // Text that is not a usable public key line.
        manager.setPublisherKey(QStringLiteral("RWQnot a key"));
        vezedtest::RunRecorder run(manager);
        manager.download();
        QVERIFY(run.waitForEnd());
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID);
        QCOMPARE(manager.getSignatureState(), DownloadManager::SIGNATURESTATE_REFUSED);
        QVERIFY(log.contains("no minisign public key"));
        // The run ended before any request reached the server.
        QCOMPARE(m_server->responses(), responses);
        verifyTargetsKept();
    }

    // A "signature" beyond the size any minisign signature has is not read to its end.
    void oversizedSignatureIsRefused()
    {
        const QString name = publishedName(Mode::Archive);
        // Publishes the package and drops any signature, which the next line replaces.
        publish(name, m_package, Tamper::NoSignature, false);
        // One byte more than the manager's limit for a signature body.
        vezedtest::writeText(sitePath(name + ".minisig"), QByteArray(DownloadManager::SIGNATURE_BODY_LIMIT + 1, 'A'));
        vezedtest::LogCapture log(common::LogLevel::Debug);
        DownloadManager manager;
        manager.setUrl(url(name));
        manager.setLocalPath(ARCHIVE_TARGET);
        manager.setPublisherKey(m_publisherKey);
        vezedtest::RunRecorder run(manager);
        manager.download();
        QVERIFY(run.waitForEnd());
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID);
        QVERIFY(log.contains("signature file goes beyond"));
        verifyTargetsKept();
        // Removes the oversized signature, so the served directory does not keep it.
        QFile::remove(sitePath(name + ".minisig"));
    }

    // Expected signature addresses for the rule signatureUrl follows.
    void signatureAddressIsBesideTheFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("signature");
        QTest::newRow("plain") << "http://127.0.0.1:8080/p/demo.zip"
                               << "http://127.0.0.1:8080/p/demo.zip.minisig";
        // ".minisig" goes on the path, ahead of the query, and the query is kept.
        QTest::newRow("query kept") << "https://h.example/p/demo.zip?v=2"
                                    << "https://h.example/p/demo.zip.minisig?v=2";
        // The fragment does not come along to the signature address.
        QTest::newRow("fragment dropped") << "http://h.example/demo.zip#x"
                                          << "http://h.example/demo.zip.minisig";
        // Percent-encoding in the name stays as it was.
        QTest::newRow("encoded name") << "http://h.example/a%20b.zip"
                                      << "http://h.example/a%20b.zip.minisig";
    }

    void signatureAddressIsBesideTheFile()
    {
        QFETCH(QString, address);
        QFETCH(QString, signature);
        // Compared in fully encoded form, so "%20" is matched as written.
        QCOMPARE(DownloadManager::signatureUrl(QUrl(address)).toString(QUrl::FullyEncoded), signature);
    }

    // Key texts as someone might paste them, with whether each must be accepted.
    void publisherKeyIdOfTypedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("base64 line") << m_publisherKey << true;
        // Blanks around the key line are ignored.
        QTest::newRow("with blanks around") << "  " + m_publisherKey + "\n" << true;
        // The whole public key file, comment line included, is accepted as well.
        QTest::newRow("whole .pub file") << vezedtest::readText(m_tool->publicKeyFile("publisher")) << true;
        QTest::newRow("empty") << QString() << false;
        // One character short must be rejected, not read as a shorter key.
        QTest::newRow("one character short") << m_publisherKey.chopped(1) << false;
        // The same length as a real key, but not base64.
        QTest::newRow("not base64") << QString(m_publisherKey.size(), QLatin1Char('!')) << false;
        QTest::newRow("a signature line") << QStringLiteral("untrusted comment: x") << false;
    }

    void publisherKeyIdOfTypedTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QString id = vezed::PublisherKey().keyId(text);
        QCOMPARE(!id.isEmpty(), valid);
        // A valid text comes back as exactly the bare key line; an invalid one gives an empty
        // string.
        QCOMPARE(vezed::PublisherKey().keyLine(text), valid ? m_publisherKey : QString());
        if (valid) {
            // As minisign prints it in the ".pub" file's comment.
            QVERIFY(vezedtest::readText(m_tool->publicKeyFile("publisher")).contains(id));
        }
    }
};

// Runs on a non-GUI application with an event loop, which the manager, the servers and the QTRY
// and waitForEnd calls need.
QTEST_GUILESS_MAIN(SignedDownloadTest)
#include "SignedDownloadTest.moc"
