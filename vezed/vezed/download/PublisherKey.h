#pragma once

#include "common/utils/Minisign.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vezed {

// A publisher's public key as the operator types or pastes it: minisign's base64 line, or
// the whole ".pub" file. Pages ask it whether a text is a key before they store it; the
// download manager turns the stored text into the key it checks signatures with. Pages reach
// it as the singleton "PublisherKey" of the module.
class PublisherKey : public QObject {
    Q_OBJECT

public:
    explicit PublisherKey(QObject *parent = nullptr) : QObject(parent) {}

    // The key, or nothing for an empty text or one that is no minisign public key.
    static std::optional<common::utils::MinisignKey> parse(const QString &text);

    // The key id as minisign shows it (16 hex digits), or "" when `text` is no key.
    Q_INVOKABLE QString keyId(const QString &text) const;
    // The key alone as one base64 line, the way a profile stores it, whether `text` is that
    // line or a whole ".pub" file; "" when `text` is no key.
    Q_INVOKABLE QString keyLine(const QString &text) const;
};

} // namespace vezed
