/*
 * Keeps what the discovery workers read behind one mutex. Each setter writes under it, and
 * values() returns a whole copy, so a cycle sees one consistent set. mayProve() checks the
 * operator's selection, then the profile's application, address and port, under the same lock.
 */
#include "vezed/discovery/ScanSettings.h"

#include "vezed/profiles/ProfileConfig.h"

#include <QHostAddress>

namespace vezed::discovery {

namespace {

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Discovery reports addresses in one spelling, a profile may hold another of the same address
// (an IPv6 address written out in full, say); a host name is compared as written, since
// resolving it would ask the network.
bool sameAddress(const std::string &discovered, const std::string &configured)
{
    const QHostAddress a(QString::fromStdString(discovered));
    const QHostAddress b(QString::fromStdString(configured));
    // When both parse as addresses, "::1" and "0:0:0:0:0:0:0:1" match, while the strict conversion
    // keeps an IPv4 address apart from its IPv4-mapped IPv6 form.
    if (!a.isNull() && !b.isNull()) {
        return a.isEqual(b, QHostAddress::StrictConversion);
    }
    return QString::fromStdString(discovered).compare(QString::fromStdString(configured), Qt::CaseInsensitive) == 0;
}

bool samePort(const std::string &discovered, const std::string &configured)
{
    bool discoveredValid = false;
    bool configuredValid = false;
    const ushort a = QString::fromStdString(discovered).toUShort(&discoveredValid);
    const ushort b = QString::fromStdString(configured).toUShort(&configuredValid);
    // A port that fails to parse, such as "" or "70000" (too big for a ushort), matches nothing,
    // not even the same text.
    return discoveredValid && configuredValid && a == b;
}

} // namespace

void ScanSettings::copyLocked(const profiles::ProfileConfig &profile)
{
    m_values.profile = profile.connectionSettings();
}

void ScanSettings::copyProfile(const profiles::ProfileConfig &profile)
{
    std::lock_guard lock(m_mutex);
    copyLocked(profile);
}

void ScanSettings::setProfile(const profiles::ProfileConfig *profile)
{
    std::lock_guard lock(m_mutex);
    if (profile != nullptr) {
        copyLocked(*profile);
    }
    // A null profile leaves the last copied values in place and only switches discovery off.
    m_hasProfile = profile != nullptr;
}

void ScanSettings::setLanguage(std::string language)
{
    std::lock_guard lock(m_mutex);
    m_values.language = std::move(language);
}

void ScanSettings::setLimits(const CycleLimits &limits)
{
    std::lock_guard lock(m_mutex);
    m_values.limits = limits;
}

ScanSettings::Values ScanSettings::values() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

void ScanSettings::select(std::optional<std::pair<std::string, std::string>> uidAndIp)
{
    std::lock_guard lock(m_mutex);
    m_selected = std::move(uidAndIp);
}

bool ScanSettings::mayProve(const std::string &uid, const std::string &ip, const std::string &port) const
{
    std::lock_guard lock(m_mutex);
    // The operator's pick matches on uid and address alone, whatever the port.
    if (m_selected && m_selected->first == uid && m_selected->second == ip) {
        return true;
    }
    const ConnectionSettings &profile = m_values.profile;
    const std::string host = utf8(profile.hostName.trimmed());
    // An empty uid or host name in the profile never matches, so an unfilled profile lets the
    // proof go only through the selection.
    return !profile.appUid.isEmpty() && utf8(profile.appUid) == uid && !host.empty() && sameAddress(ip, host) &&
           samePort(port, utf8(profile.portNumber.trimmed()));
}

} // namespace vezed::discovery
