// The publisher key a project's update server offers for trust, against the simulator's
// update server on loopback, with keys and signatures made by the minisign tool itself: a key
// is offered only when the descriptor's signature verifies with it.
#include "vezed/download/PublisherKeyOffer.h"

#include "HttpsFileServer.h"
#include "UpdateServer.h"

#include "TempDir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <boost/filesystem.hpp>

#include <map>
#include <memory>

using vezed::PublisherKeyOffer;
using State = vezed::PublisherKeyOffer::OfferState;

namespace {

// The descriptor every case publishes; the tampered row appends an XML comment after signing, so
// the bytes differ but stay valid XML.
const std::string DESCRIPTOR = "<?xml version=\"1.0\"?>\n<VeZedProjects Version=\"1.0\"/>\n";

// A key pair as minisign makes it: the files, the id it prints, the base64 line.
struct KeyPair {
    std::string secretPath;
    std::string publicPath;
    // id is taken as text from the public file's comment line, as minisign prints it, and is not
    // decoded from the key bytes.
    QString id;
    QString line;
};

// Runs the tool found on PATH for up to 20 s; on timeout it is killed and given 5 s more, and any
// failure logs the arguments and stderr before returning false.
bool runMinisign(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("minisign"), arguments);
    // Closing stdin gives the tool end-of-file at once, so a prompt for input cannot hold the run
    // until the timeout.
    process.closeWriteChannel();
    const bool done = process.waitForFinished(20000);
    if (!done) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!done || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "minisign" << arguments << "failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

std::string readAll(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    // An unreadable file yields an empty string, which makeKey then rejects because it no longer
    // splits into two lines.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// `line` (a key's or a signature's base64 line) with the key id of `idFrom` (a key line).
QString withKeyIdOf(const QString &line, const QString &idFrom)
{
    // Decodes both lines and copies bytes 2 to 9 of `idFrom` over the same bytes of `line`;
    // everything else is kept, so the result carries one key's id with another line's material.
    QByteArray raw = QByteArray::fromBase64(line.toLatin1());
    const QByteArray id = QByteArray::fromBase64(idFrom.toLatin1()).mid(2, 8);
    raw.replace(2, 8, id);
    return QString::fromLatin1(raw.toBase64());
}

// Worked out here from the key's bytes: the first 16 bytes of their SHA-256, four hex digits a
// group.
QString expectedFingerprint(const QString &keyLine)
{
    // Skips the first ten decoded bytes and hashes the rest; 16 bytes of digest give 32 hex
    // digits, so the result is eight groups of four separated by spaces.
    const QByteArray publicKey = QByteArray::fromBase64(keyLine.toLatin1()).mid(10);
    const QByteArray hex = QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).left(16).toHex();
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4) {
        groups << QString::fromLatin1(hex.mid(i, 4));
    }
    return groups.join(' ');
}

} // namespace

class PublisherKeyOfferTest : public QObject {
    Q_OBJECT

private:
    // -W makes the key without a password and -f lets it overwrite files of the same name; returns
    // false when the tool fails or the public file lacks exactly two non-empty lines.
    bool makeKey(const std::string &name, KeyPair &pair)
    {
        pair.secretPath = m_keys.file(name + ".key");
        pair.publicPath = m_keys.file(name + ".pub");
        if (!runMinisign({"-G", "-W", "-f", "-p", QString::fromStdString(pair.publicPath), "-s",
                          QString::fromStdString(pair.secretPath)})) {
            return false;
        }
        // "untrusted comment: minisign public key <ID>", then the key's line.
        const QStringList lines = QString::fromStdString(readAll(pair.publicPath)).split('\n', Qt::SkipEmptyParts);
        if (lines.size() != 2) {
            return false;
        }
        // The last space-separated word of the comment line is the id the tool printed.
        pair.id = lines.at(0).section(' ', -1);
        pair.line = lines.at(1).trimmed();
        return true;
    }

    // Signs `content` under `signedName` and places the signature as "<descriptor>.minisig".
    bool placeSignature(const boost::filesystem::path &folder, const KeyPair &signer, const std::string &signedName,
                        const std::string &content)
    {
        // The content is signed through a scratch copy named signedName, so the trusted comment
        // can name a file other than demo.xml while the bytes are the descriptor's; the signature
        // always lands as demo.xml.minisig, and the copy is removed.
        const std::string scratch = m_keys.file(signedName);
        vezedtest::writeFile(scratch, content);
        const std::string signature = (folder / "demo.xml.minisig").string();
        const bool ok = runMinisign({"-S", "-s", QString::fromStdString(signer.secretPath), "-m",
                                     QString::fromStdString(scratch), "-x", QString::fromStdString(signature)});
        boost::filesystem::remove(scratch);
        return ok;
    }

    // Runs one look to its end.
    static bool lookUp(PublisherKeyOffer &offer, const QString &url)
    {
        offer.setDescriptorUrl(url);
        // qWaitFor keeps the event loop running until the state leaves FETCHING or 30 s pass; it
        // returns true at once if the state is not FETCHING when it starts.
        return QTest::qWaitFor([&] { return offer.getState() != PublisherKeyOffer::OFFERSTATE_FETCHING; }, 30000);
    }

    QString urlOf(const std::string &caseFolder) const
    {
        return QString::fromStdString(m_server->url("/" + caseFolder + "/demo.xml"));
    }

    // Any name other than "a" gives b's pair.
    const KeyPair &pair(const QString &name) const { return name == "a" ? m_a : m_b; }

    // The descriptor signed and the key placed beside it in `folder`: by "a", or by the impostor
    // (b's key bytes under a's id, and b's signature relabelled with a's id, as a hostile
    // server would publish them).
    bool placeSigned(const boost::filesystem::path &folder, const QString &signer)
    {
        // Used by trust_table; the key file is copied with overwrite, and the impostor branch
        // writes its key file itself.
        boost::filesystem::create_directories(folder);
        vezedtest::writeFile((folder / "demo.xml").string(), DESCRIPTOR);
        if (signer == "a") {
            boost::filesystem::copy_file(m_a.publicPath, folder / "minisign.pub",
                                         boost::filesystem::copy_options::overwrite_existing);
            return placeSignature(folder, m_a, "demo.xml", DESCRIPTOR);
        }
        // The impostor: b signs, then the signature's second line gets a's id while keeping b's
        // signature bytes, and the key file carries a's id with b's key bytes, so signature and
        // key still agree with each other.
        if (!placeSignature(folder, m_b, "demo.xml", DESCRIPTOR)) {
            return false;
        }
        const std::string signaturePath = (folder / "demo.xml.minisig").string();
        QStringList lines = QString::fromStdString(readAll(signaturePath)).split('\n');
        // lines[1] is taken to be the signature's base64 line; every other line, the trusted
        // comment included, is written back unchanged.
        lines[1] = withKeyIdOf(lines[1], m_a.line);
        vezedtest::writeFile(signaturePath, lines.join('\n').toStdString());
        vezedtest::writeFile((folder / "minisign.pub").string(), "untrusted comment: minisign public key " +
                                                                     m_a.id.toStdString() + "\n" +
                                                                     impostorLine().toStdString() + "\n");
        return true;
    }

    // b's key bytes relabelled with a's id, the line a hostile server would publish.
    QString impostorLine() const { return withKeyIdOf(m_b.line, m_a.line); }

private slots:
    void initTestCase()
    {
        // Every case needs the real tool, so the run stops here when it is not on PATH.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty(),
                 "the minisign tool is missing (scripts/install-deps installs it)");
        QVERIFY(makeKey("a", m_a));
        QVERIFY(makeKey("b", m_b));
        // Distinct ids are required, or the impostor rows could not tell a relabelled key from a's
        // own.
        QVERIFY(m_a.id != m_b.id);
        // The plain-http update server serves m_site on loopback; urlOf builds addresses against
        // it.
        m_server = std::make_unique<vezudesim::UpdateServer>(m_site.path().string(), "127.0.0.1", 0);
        m_server->start();
        // A second server serves the same m_site over https, so trust_table can reach one case
        // folder by either scheme.
        QVERIFY(m_https.start(QString::fromStdString(m_keys.path().string()),
                              QString::fromStdString(m_site.path().string())));
    }

    // Stops the http update server started in initTestCase.
    void cleanupTestCase() { m_server->stop(); }

    void offer_data()
    {
        QTest::addColumn<QString>("signer");     // "a", "b", or "" for no signature
        QTest::addColumn<QString>("signedName"); // the name the signature's trusted comment names
        QTest::addColumn<QString>("keyBeside");  // "a", "broken", or "" for no key
        QTest::addColumn<bool>("tampered");      // the descriptor changed after signing
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("keyId"); // "a", "b", or ""

        // Offered only when the signing key matches the key beside it, the bytes are unchanged and
        // the trusted comment names the file.
        QTest::newRow("signed by the key beside it") << "a"
                                                     << "demo.xml"
                                                     << "a" << false << PublisherKeyOffer::OFFERSTATE_OFFERED << "a";
        // The id reported here is b's, the signing key's, while the key beside is a's.
        QTest::newRow("signed by another key") << "b"
                                               << "demo.xml"
                                               << "a" << false << PublisherKeyOffer::OFFERSTATE_MISMATCH << "b";
        QTest::newRow("changed after signing") << "a"
                                               << "demo.xml"
                                               << "a" << true << PublisherKeyOffer::OFFERSTATE_MISMATCH << "a";
        // Same bytes and a valid signature by a, but its trusted comment names other.xml, which is
        // enough for a mismatch.
        QTest::newRow("signature made for another file")
            << "a"
            << "other.xml"
            << "a" << false << PublisherKeyOffer::OFFERSTATE_MISMATCH << "a";
        // A key file that does not parse gives a mismatch with no id reported.
        QTest::newRow("key beside it is no key") << "a"
                                                 << "demo.xml"
                                                 << "broken" << false << PublisherKeyOffer::OFFERSTATE_MISMATCH << "";
        // Missing either half, signature or key, counts as unsigned rather than as a mismatch.
        QTest::newRow("neither signature nor key") << ""
                                                   << ""
                                                   << "" << false << PublisherKeyOffer::OFFERSTATE_UNSIGNED << "";
        QTest::newRow("a key but no signature") << ""
                                                << ""
                                                << "a" << false << PublisherKeyOffer::OFFERSTATE_UNSIGNED << "";
        QTest::newRow("a signature but no key") << "a"
                                                << "demo.xml"
                                                << "" << false << PublisherKeyOffer::OFFERSTATE_UNSIGNED << "";
    }

    void offer()
    {
        QFETCH(QString, signer);
        QFETCH(QString, signedName);
        QFETCH(QString, keyBeside);
        QFETCH(bool, tampered);
        QFETCH(State, state);
        QFETCH(QString, keyId);

        // Each row gets a new folder numbered by m_cases, because copy_file without overwrite
        // fails on an existing file and rows must not see each other's files.
        const std::string caseFolder = "case" + std::to_string(++m_cases);
        const auto folder = m_site.path() / caseFolder;
        boost::filesystem::create_directories(folder);
        vezedtest::writeFile((folder / "demo.xml").string(), DESCRIPTOR);
        if (!signer.isEmpty()) {
            // The signature is made before any tampering, so a changed descriptor no longer
            // matches it.
            QVERIFY(placeSignature(folder, pair(signer), signedName.toStdString(), DESCRIPTOR));
        }
        if (tampered) {
            vezedtest::writeFile((folder / "demo.xml").string(), DESCRIPTOR + "<!-- -->\n");
        }
        if (keyBeside == "broken") {
            vezedtest::writeFile((folder / "minisign.pub").string(), "untrusted comment: a key\nnot a key at all\n");
        } else if (!keyBeside.isEmpty()) {
            boost::filesystem::copy_file(pair(keyBeside).publicPath, folder / "minisign.pub");
        }

        PublisherKeyOffer offer;
        QSignalSpy states(&offer, &PublisherKeyOffer::stateChanged);
        // lookUp sets the address and waits; it fails only on the 30 s timeout.
        QVERIFY(lookUp(offer, urlOf(caseFolder)));
        QCOMPARE(offer.getState(), state);
        // An empty keyId column expects an empty QString; otherwise the id minisign printed for
        // that pair.
        QCOMPARE(offer.getKeyId(), keyId.isEmpty() ? QString() : pair(keyId).id);
        // Only an offered key can be taken into a profile.
        QCOMPARE(offer.getPublicKey(), state == PublisherKeyOffer::OFFERSTATE_OFFERED ? m_a.line : QString());
        // The first change reported is the move into FETCHING; states must hold at least one
        // entry.
        QCOMPARE(states.first().at(0).value<State>(), PublisherKeyOffer::OFFERSTATE_FETCHING);
    }

    // What the operator is shown and may trust: the key's bytes decide, never its id, and a key
    // that came over http is marked as such.
    void trust_table_data()
    {
        QTest::addColumn<QString>("beside");  // "a", or "impostor": b's bytes under a's id
        QTest::addColumn<QString>("trusted"); // the key already trusted: "a" or ""
        QTest::addColumn<bool>("https");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("offered"); // whether the key beside can be taken into a profile

        QTest::newRow("publisher's key over http") << "a"
                                                   << "" << false << PublisherKeyOffer::OFFERSTATE_OFFERED << true;
        QTest::newRow("publisher's key over https") << "a"
                                                    << "" << true << PublisherKeyOffer::OFFERSTATE_OFFERED << true;
        // With nothing trusted, the impostor's key verifies its own relabelled signature and is
        // offered like any other; only the fingerprint shows the difference.
        QTest::newRow("publisher's id, other bytes, nothing trusted, http")
            << "impostor"
            << "" << false << PublisherKeyOffer::OFFERSTATE_OFFERED << true;
        // Once a's key is trusted, different bytes under a's id are refused as another publisher
        // and cannot be taken, over http and https alike.
        QTest::newRow("publisher's id, other bytes, publisher trusted, http")
            << "impostor"
            << "a" << false << PublisherKeyOffer::OFFERSTATE_OTHER_PUBLISHER << false;
        QTest::newRow("publisher's id, other bytes, publisher trusted, https")
            << "impostor"
            << "a" << true << PublisherKeyOffer::OFFERSTATE_OTHER_PUBLISHER << false;
        // The trusted key itself is offered again.
        QTest::newRow("publisher's key, publisher trusted")
            << "a"
            << "a" << false << PublisherKeyOffer::OFFERSTATE_OFFERED << true;
    }

    void trust_table()
    {
        QFETCH(QString, beside);
        QFETCH(QString, trusted);
        QFETCH(bool, https);
        QFETCH(State, state);
        QFETCH(bool, offered);

        const std::string caseFolder = "trust" + std::to_string(++m_cases);
        QVERIFY(placeSigned(m_site.path() / caseFolder, beside));
        // The line the offer should hold when the key is taken: the impostor's when b's bytes
        // stand beside the descriptor.
        const QString keyLine = beside == "a" ? m_a.line : impostorLine();

        PublisherKeyOffer offer;
        // An empty string stands for no trusted key.
        offer.setTrustedKey(trusted == "a" ? m_a.line : QString());
        const QString path = QString::fromStdString("/" + caseFolder + "/demo.xml");
        // The https rows use m_https's address for the same path; the others use the http server.
        QVERIFY(lookUp(offer, https ? m_https.url(path) : urlOf(caseFolder)));
        QCOMPARE(offer.getState(), state);
        // The id is the publisher's either way: only the fingerprint tells the keys apart.
        QCOMPARE(offer.getKeyId(), m_a.id);
        // The fingerprint comes from the key bytes, so it matches a's only in the rows where a's
        // key stands beside the descriptor.
        QCOMPARE(offer.getFingerprint(), expectedFingerprint(keyLine));
        QCOMPARE(offer.getFingerprint() == expectedFingerprint(m_a.line), beside == "a");
        // getSecure follows the scheme the key was fetched over.
        QCOMPARE(offer.getSecure(), https);
        // getPublicKey is empty unless the key can be taken into a profile.
        QCOMPARE(offer.getPublicKey(), offered ? keyLine : QString());
    }

    // Another address starts a fresh look: nothing of the last one's answer stays.
    void a_new_address_forgets_the_last_offer()
    {
        // A folder signed by a with a's key beside it gives OFFERED first; a second look elsewhere
        // must then reset everything.
        const auto folder = m_site.path() / "again";
        boost::filesystem::create_directories(folder);
        vezedtest::writeFile((folder / "demo.xml").string(), DESCRIPTOR);
        QVERIFY(placeSignature(folder, m_a, "demo.xml", DESCRIPTOR));
        boost::filesystem::copy_file(m_a.publicPath, folder / "minisign.pub");

        PublisherKeyOffer offer;
        QVERIFY(lookUp(offer, urlOf("again")));
        QCOMPARE(offer.getState(), PublisherKeyOffer::OFFERSTATE_OFFERED);
        // Nothing is published under /nowhere, so the second look ends UNSIGNED with no id or key
        // left from the first.
        QVERIFY(lookUp(offer, QString::fromStdString(m_server->url("/nowhere/demo.xml"))));
        QCOMPARE(offer.getState(), PublisherKeyOffer::OFFERSTATE_UNSIGNED);
        QCOMPARE(offer.getKeyId(), QString());
        QCOMPARE(offer.getPublicKey(), QString());
        // An empty address reaches NONE before the call returns, so the state is compared without
        // waiting.
        offer.setDescriptorUrl(QString());
        QCOMPARE(offer.getState(), PublisherKeyOffer::OFFERSTATE_NONE);
    }

    // Only http and https: a file address is never read, and there is nothing to offer.
    void other_schemes_offer_nothing()
    {
        // The descriptor does exist on disk under m_keys, so UNSIGNED shows that the file scheme
        // is refused, not that the file was missing.
        const std::string local = m_keys.file("local.xml");
        vezedtest::writeFile(local, DESCRIPTOR);
        PublisherKeyOffer offer;
        QVERIFY(lookUp(offer, QStringLiteral("file://") + QString::fromStdString(local)));
        QCOMPARE(offer.getState(), PublisherKeyOffer::OFFERSTATE_UNSIGNED);
        QCOMPARE(offer.getPublicKey(), QString());
    }

    void where_it_looks_data()
    {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("signature");
        // The key address swaps the descriptor's file name for minisign.pub in the same folder;
        // the signature address appends .minisig to the whole descriptor name.
        QTest::newRow("in a folder") << "http://127.0.0.1:8080/projects/demo-5.1.2.xml"
                                     << "http://127.0.0.1:8080/projects/minisign.pub"
                                     << "http://127.0.0.1:8080/projects/demo-5.1.2.xml.minisig";
        QTest::newRow("at the root") << "https://updates.example/demo.xml"
                                     << "https://updates.example/minisign.pub"
                                     << "https://updates.example/demo.xml.minisig";
        // A percent-escaped name stays escaped in both derived addresses.
        QTest::newRow("escaped name") << "http://127.0.0.1/p/demo%201.xml"
                                      << "http://127.0.0.1/p/minisign.pub"
                                      << "http://127.0.0.1/p/demo%201.xml.minisig";
    }

    void where_it_looks()
    {
        QFETCH(QString, descriptor);
        QFETCH(QString, key);
        QFETCH(QString, signature);
        // FullyEncoded keeps %20 in the compared strings, so the escaped row compares escaped
        // forms.
        QCOMPARE(PublisherKeyOffer::keyUrlFor(QUrl(descriptor)).toString(QUrl::FullyEncoded), key);
        QCOMPARE(PublisherKeyOffer::signatureUrlFor(QUrl(descriptor)).toString(QUrl::FullyEncoded), signature);
    }

private:
    // Holds both key pairs, the scratch copies that placeSignature signs and the local descriptor,
    // and is the folder handed to m_https.start.
    vezedtest::TempDir m_keys;
    // The root that the http and https servers publish; every case writes its own subfolder here.
    vezedtest::TempDir m_site;
    std::unique_ptr<vezudesim::UpdateServer> m_server;
    vezedtest::HttpsFileServer m_https;
    KeyPair m_a;
    KeyPair m_b;
    // Counts cases across offer and trust_table, so folder names never repeat.
    int m_cases = 0;
};

QTEST_GUILESS_MAIN(PublisherKeyOfferTest)
#include "PublisherKeyOfferTest.moc"
