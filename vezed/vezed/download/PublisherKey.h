#pragma once

#include "common/utils/Minisign.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vezed {

// A publisher's public key as the operator types or pastes it: minisign's base64 line, or
// the whole ".pub" file. Pages ask it whether a text is a key before they store it, and for
// the fingerprint they show; the download manager turns the stored text into the key it
// checks signatures with. Pages reach it as the singleton "PublisherKey" of the module.
class PublisherKey : public QObject {
    Q_OBJECT

public:
    explicit PublisherKey(QObject *parent = nullptr) : QObject(parent) {}

    // The key, or nothing for an empty text or one that is no minisign public key.
    static std::optional<common::utils::MinisignKey> parse(const QString &text);
    // The key's fingerprint (common::utils::minisignKeyFingerprint), what operators compare.
    static QString fingerprintOf(const common::utils::MinisignKey &key);
    // The key's base64 line, as profiles and settings store it.
    static QString lineOf(const common::utils::MinisignKey &key);

    // The key id as minisign shows it (16 hex digits), or "" when `text` is no key. Only a
    // label: anyone can give a key any id.
    Q_INVOKABLE QString keyId(const QString &text) const;
    // The key alone as one base64 line, the way a profile stores it, whether `text` is that
    // line or a whole ".pub" file; "" when `text` is no key.
    Q_INVOKABLE QString keyLine(const QString &text) const;
    // The fingerprint of the key in `text` ("1a2b 3c4d ..."), or "" when `text` is no key.
    Q_INVOKABLE QString fingerprint(const QString &text) const;
    // Whether both texts hold the same key, compared by its bytes; false when either is no key.
    Q_INVOKABLE bool sameKey(const QString &a, const QString &b) const;
};

} // namespace vezed
