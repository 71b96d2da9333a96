/*
 * Looks for a publisher key in three chained fetches, each on its own DownloadManager: the
 * signature, then the key, then the descriptor itself. Setting a new descriptor address calls
 * start, which clears the last result. Each fetch's end is queued to fetched, which keeps the body
 * and starts the next step. After the descriptor arrives, judge checks the signature against the
 * key and the trusted key. Every look ends in finish. m_manager marks the one fetch still wanted;
 * m_signature and m_key hold bodies only while a look runs.
 */
#include "vezed/download/PublisherKeyOffer.h"

#include "vezed/download/PublisherKey.h"

#include "vezed/support/NotifyingSetter.h"

#include "common/Log.h"

#include <QCoreApplication>
#include <QtQml/qqml.h>

#include <exception>
#include <optional>
#include <string>

namespace vezed {

namespace {

// Copies exactly size() bytes, embedded zero bytes included, so a body is never cut at its first
// NUL.
std::string textOf(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

PublisherKeyOffer::PublisherKeyOffer(QObject *parent) : QObject(parent)
{
    common::Log(common::LogLevel::Debug) << "PublisherKeyOffer::PublisherKeyOffer()";
}

PublisherKeyOffer::~PublisherKeyOffer()
{
    // Cancels and disconnects a fetch under way before the object goes, so none of its callbacks
    // reach this object afterwards.
    dropManager();
    common::Log(common::LogLevel::Debug) << "PublisherKeyOffer::~PublisherKeyOffer()";
}

QString PublisherKeyOffer::publicKeyLine(const common::utils::MinisignKey &key)
{
    return PublisherKey::lineOf(key);
}

bool PublisherKeyOffer::isSecureUrl(const QUrl &url)
{
    // The key is fetched beside the file, so by the same scheme; the download manager refuses
    // a redirect from https to http.
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QUrl PublisherKeyOffer::keyUrlFor(const QUrl &descriptorUrl)
{
    return descriptorUrl.resolved(QUrl(QStringLiteral("minisign.pub")));
}

QUrl PublisherKeyOffer::signatureUrlFor(const QUrl &descriptorUrl)
{
    QUrl url = descriptorUrl;
    url.setPath(descriptorUrl.path(QUrl::FullyEncoded) + QStringLiteral(".minisig"), QUrl::TolerantMode);
    return url;
}

void PublisherKeyOffer::setDescriptorUrl(const QString &url)
{
    const QUrl parsed(url);
    // Compared as parsed URLs, so the same address given again starts no new look; any other
    // address restarts at once, even in the middle of a fetch.
    if (parsed == m_descriptorUrl) {
        return;
    }
    m_descriptorUrl = parsed;
    emit descriptorUrlChanged(url);
    start();
}

void PublisherKeyOffer::setTrustedKey(const QString &key)
{
    // Starts nothing: judge reads the trusted key only when a look ends, so a key set during a
    // fetch applies to that look.
    if (key == m_trustedKey) {
        return;
    }
    m_trustedKey = key;
    emit trustedKeyChanged(key);
}

void PublisherKeyOffer::cancel()
{
    // m_manager is set only while a fetch runs, so this logs only a real cancellation.
    if (m_manager) {
        common::Log(common::LogLevel::Debug) << "PublisherKeyOffer, look for a publisher key canceled";
    }
    dropManager();
    // Only a look still fetching falls back to NONE; a verdict already reached stays. The address
    // is kept, so setting the same address again restarts nothing.
    if (m_state == OFFERSTATE_FETCHING) {
        finish(OFFERSTATE_NONE);
    }
}

void PublisherKeyOffer::start()
{
    dropManager();
    // Results of the previous look are cleared before anything else, so a page never shows an old
    // key beside a new address.
    m_signature.clear();
    m_key.clear();
    setKeyId({});
    setPublicKey({});
    setFingerprint({});
    setSecure(false);
    if (m_descriptorUrl.isEmpty()) {
        setState(OFFERSTATE_NONE);
        return;
    }
    setState(OFFERSTATE_FETCHING);
    // The signature first: without one there is nothing a key could vouch for.
    fetch(Step::SIGNATURE);
}

void PublisherKeyOffer::fetch(Step step)
{
    const QUrl url = step == Step::SIGNATURE ? signatureUrlFor(m_descriptorUrl)
                     : step == Step::KEY     ? keyUrlFor(m_descriptorUrl)
                                             : m_descriptorUrl;
    // A child of this object, so it can't outlive the offer; m_manager is what later tells a
    // current fetch from a dropped one.
    auto *manager = new DownloadManager(this);
    m_manager = manager;
    manager->setUrl(url.toString());
    manager->setTimeout(FETCH_TIMEOUT_SECONDS);
    // 0 for the descriptor: the manager's own cap for bodies in memory.
    manager->setBodyLimit(step == Step::SIGNATURE ? SIGNATURE_BODY_LIMIT : step == Step::KEY ? KEY_BODY_LIMIT : 0);
    // Shared, because the body is filled by one signal's handler and read by another's after fetch
    // has returned.
    auto body = QSharedPointer<QByteArray>::create();
    connect(manager, &DownloadManager::allDataReceived, this, [body](const QByteArray &data) { *body = data; });
    connect(manager, &DownloadManager::allFinished, this, [this, manager, step, body] {
        // An empty body counts as a failure, so an empty signature or key file makes the project
        // unsigned.
        const bool ok = manager->getStatus() == DownloadManager::DOWNLOADSTATUS_OK && !body->isEmpty();
        // The manager is still inside its own signal here; the next step starts afterwards.
        QMetaObject::invokeMethod(
            this,
            [this, manager, step, ok, body] {
                // A call queued by a manager that was dropped in the meantime (cancel, a new
                // address) finds another or no m_manager and does nothing.
                if (m_manager == manager) {
                    // Dropped before fetched runs, so the next step's fetch installs its own
                    // manager without this one still counted as current.
                    dropManager();
                    fetched(step, ok, *body);
                }
            },
            Qt::QueuedConnection);
    });
    manager->download();
}

void PublisherKeyOffer::fetched(Step step, bool ok, const QByteArray &body)
{
    // Any failed step, the descriptor's included, ends the look as UNSIGNED; only the log level
    // differs.
    if (!ok) {
        const char *what = step == Step::SIGNATURE ? "signature" : step == Step::KEY ? "key" : "descriptor";
        common::Log(step == Step::DESCRIPTOR ? common::LogLevel::Warning : common::LogLevel::Info)
            << "PublisherKeyOffer, no " << what << " for "
            << m_descriptorUrl.toDisplayString(QUrl::RemoveUserInfo).toStdString()
            << ": the project counts as unsigned";
        finish(OFFERSTATE_UNSIGNED);
        return;
    }
    // The order is fixed: signature, key, descriptor, and only the descriptor step leads to a
    // verdict.
    switch (step) {
    case Step::SIGNATURE:
        m_signature = body;
        fetch(Step::KEY);
        return;
    case Step::KEY:
        m_key = body;
        fetch(Step::DESCRIPTOR);
        return;
    case Step::DESCRIPTOR:
        judge(body);
        return;
    }
}

void PublisherKeyOffer::judge(const QByteArray &descriptor)
{
    const std::string where = m_descriptorUrl.toDisplayString(QUrl::RemoveUserInfo).toStdString();
    std::optional<common::utils::MinisignKey> key;
    try {
        // A key text that fails to parse throws; the look then ends as MISMATCH with no key id.
        key = common::utils::parseMinisignKey(textOf(m_key));
    } catch (const std::exception &e) {
        common::Log(common::LogLevel::Warning)
            << "PublisherKeyOffer, the key beside " << where << " is no minisign public key: " << e.what();
        finish(OFFERSTATE_MISMATCH);
        return;
    }
    const common::utils::SignatureCheck check = common::utils::checkMinisignData(
        textOf(descriptor), textOf(m_signature), key, m_descriptorUrl.fileName(QUrl::FullyDecoded).toStdString());
    if (check.verdict != common::utils::SignatureVerdict::GOOD) {
        common::Log(common::LogLevel::Warning) << "PublisherKeyOffer, the signature of " << where
                                               << " does not go with the key beside it: " << check.reason;
        // The id comes from the check, the signature's key, so the page can name the key that
        // signed even though nothing is offered.
        finish(OFFERSTATE_MISMATCH, QString::fromStdString(check.keyId));
        return;
    }
    const QString keyId = QString::fromStdString(common::utils::minisignKeyIdText(key->keyId));
    const QString fingerprint = PublisherKey::fingerprintOf(*key);
    // Set before finish, which keeps it because a fingerprint follows.
    setSecure(isSecureUrl(m_descriptorUrl));
    // An empty or unreadable trusted text parses to nothing, and the key is then offered as if
    // none were trusted.
    const std::optional<common::utils::MinisignKey> trusted = PublisherKey::parse(m_trustedKey);
    // Compared by key bytes, so a key carrying the trusted key's id but other bytes still lands
    // here.
    if (trusted && !common::utils::sameMinisignKey(*trusted, *key)) {
        common::Log(common::LogLevel::Warning)
            << "PublisherKeyOffer, " << where << " is signed by key " << keyId.toStdString() << " (fingerprint "
            << fingerprint.toStdString() << "), not by the trusted key "
            << common::utils::minisignKeyIdText(trusted->keyId) << " (fingerprint "
            << PublisherKey::fingerprintOf(*trusted).toStdString() << "): another publisher";
        // Id and fingerprint are shown, but the public key line stays empty, so a page has nothing
        // it could store.
        finish(OFFERSTATE_OTHER_PUBLISHER, keyId, {}, fingerprint);
        return;
    }
    common::Log(common::LogLevel::Info) << "PublisherKeyOffer, " << where << " is signed by publisher key "
                                        << keyId.toStdString() << ", fingerprint " << fingerprint.toStdString()
                                        << (m_secure ? "" : ", fetched over an unprotected connection")
                                        << ", offered for trust";
    finish(OFFERSTATE_OFFERED, keyId, publicKeyLine(*key), fingerprint);
}

void PublisherKeyOffer::finish(OfferState state, const QString &keyId, const QString &publicKey,
                               const QString &fingerprint)
{
    m_signature.clear();
    m_key.clear();
    setKeyId(keyId);
    setPublicKey(publicKey);
    setFingerprint(fingerprint);
    // Secure survives only for OFFERED and OTHER_PUBLISHER, the two endings that carry a
    // fingerprint.
    if (fingerprint.isEmpty()) {
        setSecure(false);
    }
    // The state is set last, so a stateChanged handler already reads the matching key id, key
    // line, fingerprint and secure.
    setState(state);
}

void PublisherKeyOffer::dropManager()
{
    if (!m_manager) {
        return;
    }
    DownloadManager *manager = m_manager;
    m_manager = nullptr;
    // Disconnected before cancel, so whatever the manager emits while it stops reaches neither
    // handler.
    disconnect(manager, nullptr, this, nullptr);
    manager->cancel();
    // Deleted later by the event loop rather than at once, since the manager may still be inside
    // one of its own calls when this runs.
    manager->deleteLater();
}

VEZED_NOTIFYING_SETTER(PublisherKeyOffer, setState, m_state, stateChanged, OfferState)
VEZED_NOTIFYING_SETTER(PublisherKeyOffer, setKeyId, m_keyId, keyIdChanged, const QString &)
VEZED_NOTIFYING_SETTER(PublisherKeyOffer, setPublicKey, m_publicKey, publicKeyChanged, const QString &)
VEZED_NOTIFYING_SETTER(PublisherKeyOffer, setFingerprint, m_fingerprint, fingerprintChanged, const QString &)
VEZED_NOTIFYING_SETTER(PublisherKeyOffer, setSecure, m_secure, secureChanged, bool)

} // namespace vezed
