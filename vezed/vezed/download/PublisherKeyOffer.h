#pragma once

#include "vezed/download/DownloadManager.h"

#include "common/utils/Minisign.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

namespace vezed {

// What an update server offers for the operator to trust: the key published as
// "minisign.pub" beside a signed file (a project's descriptor, the language pack), taken only
// when that file's own signature verifies with it. The key never comes from the package it
// vouches for, and a key the signature does not match is offered to no one. The operator
// judges a key by its fingerprint, never by its id, which any key can carry; where a key is
// already trusted (`trustedKey`), a key with other bytes is "another publisher", whatever id it
// shows. Setting `descriptorUrl` starts a fresh look; lives on the GUI thread.
class PublisherKeyOffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString descriptorUrl READ getDescriptorUrl WRITE setDescriptorUrl NOTIFY descriptorUrlChanged)
    Q_PROPERTY(OfferState state READ getState NOTIFY stateChanged)
    // The key id (16 hex digits as minisign shows it): of the offered key, or of the
    // signature's key when it does not match; empty otherwise.
    Q_PROPERTY(QString keyId READ getKeyId NOTIFY keyIdChanged)
    // The offered key's base64 line, as a profile stores it; empty unless OFFERSTATE_OFFERED.
    Q_PROPERTY(QString publicKey READ getPublicKey NOTIFY publicKeyChanged)
    // The fingerprint of the key beside the file (PublisherKey::fingerprintOf) when it was
    // offered or is another publisher's; empty otherwise.
    Q_PROPERTY(QString fingerprint READ getFingerprint NOTIFY fingerprintChanged)
    // Whether the file and its key came over https, so no one on the way could swap them. Over
    // http the page warns that the fingerprint must be compared with the publisher's.
    Q_PROPERTY(bool secure READ getSecure NOTIFY secureChanged)
    // The key already trusted ("" for none), by its base64 line: a key offered with other
    // bytes is OFFERSTATE_OTHER_PUBLISHER. Read when a look ends.
    Q_PROPERTY(QString trustedKey READ getTrustedKey WRITE setTrustedKey NOTIFY trustedKeyChanged)

public:
    enum OfferState {
        // No descriptor address.
        OFFERSTATE_NONE = 0,
        OFFERSTATE_FETCHING = 1,
        // No signature or no key beside the descriptor (or they could not be fetched).
        OFFERSTATE_UNSIGNED = 2,
        // The descriptor's signature verifies with the key beside it: the key may be trusted.
        OFFERSTATE_OFFERED = 3,
        // A signature and a key that do not go together (another key, a broken key or
        // signature, a trusted comment naming another file): nothing to trust.
        OFFERSTATE_MISMATCH = 4,
        // The file verifies with the key beside it, but a key with other bytes is trusted
        // already (the id may well be the same): never offered.
        OFFERSTATE_OTHER_PUBLISHER = 5
    };
    Q_ENUM(OfferState)

    // A key file is one comment line and one line of 56 characters; a signature four lines
    // with comments minisign itself keeps under 1 KiB.
    static constexpr qint64 KEY_BODY_LIMIT = 4 * 1024;
    static constexpr qint64 SIGNATURE_BODY_LIMIT = 16 * 1024;
    // Seconds without a byte before a fetch gives up: the page waits for the answer.
    static constexpr int FETCH_TIMEOUT_SECONDS = 10;

    explicit PublisherKeyOffer(QObject *parent = nullptr);
    ~PublisherKeyOffer() override;

    PublisherKeyOffer(const PublisherKeyOffer &) = delete;
    PublisherKeyOffer &operator=(const PublisherKeyOffer &) = delete;

    // The base64 line minisign prints for a key (what profiles and settings store).
    static QString publicKeyLine(const common::utils::MinisignKey &key);
    // Whether a key fetched beside `url` came over a protected connection.
    static bool isSecureUrl(const QUrl &url);
    // Where the offer looks for the key and the signature of a descriptor.
    static QUrl keyUrlFor(const QUrl &descriptorUrl);
    static QUrl signatureUrlFor(const QUrl &descriptorUrl);

    QString getDescriptorUrl() const { return m_descriptorUrl.toString(); }
    OfferState getState() const { return m_state; }
    QString getKeyId() const { return m_keyId; }
    QString getPublicKey() const { return m_publicKey; }
    QString getFingerprint() const { return m_fingerprint; }
    bool getSecure() const { return m_secure; }
    QString getTrustedKey() const { return m_trustedKey; }

    void setDescriptorUrl(const QString &url);
    void setTrustedKey(const QString &key);

    // Stops a look under way; the state stays as it is until the next address.
    Q_INVOKABLE void cancel();

signals:
    void descriptorUrlChanged(const QString &url);
    void stateChanged(vezed::PublisherKeyOffer::OfferState state);
    void keyIdChanged(const QString &keyId);
    void publicKeyChanged(const QString &publicKey);
    void fingerprintChanged(const QString &fingerprint);
    void secureChanged(bool secure);
    void trustedKeyChanged(const QString &trustedKey);

private:
    enum class Step { SIGNATURE, KEY, DESCRIPTOR };

    void start();
    void fetch(Step step);
    void fetched(Step step, bool ok, const QByteArray &body);
    void judge(const QByteArray &descriptor);
    void finish(OfferState state, const QString &keyId = {}, const QString &publicKey = {},
                const QString &fingerprint = {});
    void dropManager();
    void setState(OfferState state);
    void setKeyId(const QString &keyId);
    void setPublicKey(const QString &publicKey);
    void setFingerprint(const QString &fingerprint);
    void setSecure(bool secure);

    QUrl m_descriptorUrl;
    OfferState m_state = OFFERSTATE_NONE;
    QString m_keyId;
    QString m_publicKey;
    QString m_fingerprint;
    bool m_secure = false;
    QString m_trustedKey;
    QPointer<DownloadManager> m_manager;
    QByteArray m_signature;
    QByteArray m_key;
};

} // namespace vezed
