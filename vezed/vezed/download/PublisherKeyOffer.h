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

// What a project's update server offers for the operator to trust, before a profile has a
// publisher key: the key published as "minisign.pub" beside the descriptor, taken only when
// the descriptor's own signature verifies with it. The key never comes from the package it
// vouches for, and a key the descriptor's signature does not match is offered to no one.
// Setting `descriptorUrl` starts a fresh look; lives on the GUI thread.
class PublisherKeyOffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString descriptorUrl READ getDescriptorUrl WRITE setDescriptorUrl NOTIFY descriptorUrlChanged)
    Q_PROPERTY(OfferState state READ getState NOTIFY stateChanged)
    // The key id (16 hex digits as minisign shows it): of the offered key, or of the
    // signature's key when it does not match; empty otherwise.
    Q_PROPERTY(QString keyId READ getKeyId NOTIFY keyIdChanged)
    // The offered key's base64 line, as a profile stores it; empty unless OFFERSTATE_OFFERED.
    Q_PROPERTY(QString publicKey READ getPublicKey NOTIFY publicKeyChanged)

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
        OFFERSTATE_MISMATCH = 4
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
    // Where the offer looks for the key and the signature of a descriptor.
    static QUrl keyUrlFor(const QUrl &descriptorUrl);
    static QUrl signatureUrlFor(const QUrl &descriptorUrl);

    QString getDescriptorUrl() const { return m_descriptorUrl.toString(); }
    OfferState getState() const { return m_state; }
    QString getKeyId() const { return m_keyId; }
    QString getPublicKey() const { return m_publicKey; }

    void setDescriptorUrl(const QString &url);

    // Stops a look under way; the state stays as it is until the next address.
    Q_INVOKABLE void cancel();

signals:
    void descriptorUrlChanged(const QString &url);
    void stateChanged(vezed::PublisherKeyOffer::OfferState state);
    void keyIdChanged(const QString &keyId);
    void publicKeyChanged(const QString &publicKey);

private:
    enum class Step { SIGNATURE, KEY, DESCRIPTOR };

    void start();
    void fetch(Step step);
    void fetched(Step step, bool ok, const QByteArray &body);
    void judge(const QByteArray &descriptor);
    void finish(OfferState state, const QString &keyId = {}, const QString &publicKey = {});
    void dropManager();
    void setState(OfferState state);
    void setKeyId(const QString &keyId);
    void setPublicKey(const QString &publicKey);

    QUrl m_descriptorUrl;
    OfferState m_state = OFFERSTATE_NONE;
    QString m_keyId;
    QString m_publicKey;
    QPointer<DownloadManager> m_manager;
    QByteArray m_signature;
    QByteArray m_key;
};

} // namespace vezed
