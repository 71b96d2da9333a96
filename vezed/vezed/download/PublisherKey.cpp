/*
 * Turns a pasted minisign public key text into a parsed key and derives its key id, key line and
 * fingerprint from it. Every method taking text parses it anew and returns an empty QString when
 * it does not parse.
 */
#include "vezed/download/PublisherKey.h"

#include <QByteArray>

#include <exception>

namespace vezed {

std::optional<common::utils::MinisignKey> PublisherKey::parse(const QString &text)
{
    // A key pasted from a mail or a web page often brings surrounding blanks along.
    const QByteArray bytes = text.trimmed().toUtf8();
    // Blank or whitespace-only text is no key, and the parser is not called for it.
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    try {
        return common::utils::parseMinisignKey(std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString PublisherKey::fingerprintOf(const common::utils::MinisignKey &key)
{
    return QString::fromStdString(common::utils::minisignKeyFingerprint(key.publicKey));
}

QString PublisherKey::lineOf(const common::utils::MinisignKey &key)
{
    return QString::fromStdString(common::utils::minisignKeyLine(key));
}

QString PublisherKey::keyId(const QString &text) const
{
    const std::optional<common::utils::MinisignKey> key = parse(text);
    return key ? QString::fromStdString(common::utils::minisignKeyIdText(key->keyId)) : QString();
}

QString PublisherKey::keyLine(const QString &text) const
{
    const std::optional<common::utils::MinisignKey> key = parse(text);
    return key ? lineOf(*key) : QString();
}

QString PublisherKey::fingerprint(const QString &text) const
{
    const std::optional<common::utils::MinisignKey> key = parse(text);
    return key ? fingerprintOf(*key) : QString();
}

bool PublisherKey::sameKey(const QString &a, const QString &b) const
{
    const std::optional<common::utils::MinisignKey> first = parse(a);
    const std::optional<common::utils::MinisignKey> second = parse(b);
    // Two texts that both fail to parse do not count as the same key.
    return first && second && common::utils::sameMinisignKey(*first, *second);
}

} // namespace vezed
