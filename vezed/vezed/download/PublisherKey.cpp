#include "vezed/download/PublisherKey.h"

#include <QByteArray>

#include <exception>

namespace vezed {

std::optional<common::utils::MinisignKey> PublisherKey::parse(const QString &text)
{
    // A key pasted from a mail or a web page often brings surrounding blanks along.
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    try {
        return common::utils::parseMinisignKey(std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString PublisherKey::keyId(const QString &text) const
{
    const std::optional<common::utils::MinisignKey> key = parse(text);
    return key ? QString::fromStdString(common::utils::minisignKeyIdText(key->keyId)) : QString();
}

QString PublisherKey::keyLine(const QString &text) const
{
    const std::optional<common::utils::MinisignKey> key = parse(text);
    if (!key) {
        return QString();
    }
    // Algorithm "Ed", key id, public key: the layout minisign writes.
    QByteArray bytes("Ed");
    bytes.append(reinterpret_cast<const char *>(key->keyId.data()), static_cast<qsizetype>(key->keyId.size()));
    bytes.append(reinterpret_cast<const char *>(key->publicKey.data()), static_cast<qsizetype>(key->publicKey.size()));
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace vezed
