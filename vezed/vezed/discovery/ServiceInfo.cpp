/*
 * Builds the records for a discovered service and compares them. The constructors hand each record
 * to the application's thread, and updateUserProjects keeps the projects out of the QML engine's
 * hands. isTheSame tells whether a fresh record differs from a known one, loosely by port and
 * protocol, or strictly by probe outcome and projects too.
 */
#include "vezed/discovery/ServiceInfo.h"

#include "vezed/support/ApplicationThread.h"
#include "vezed/support/SharedListProperty.h"

#include <QQmlEngine>

#include <algorithm>
#include <utility>

namespace vezed::discovery {

ServiceInfo::ServiceInfo(QObject *parent) : QObject(parent)
{
    moveToApplicationThread(this);
}

// A record made from a discovery answer starts as CS_UNKNOWN until a probe sets it, and is stamped
// with the moment it was made.
ServiceInfo::ServiceInfo(const vxprotocol::v2::DiscoveryInfo::ServiceInfo &info, QObject *parent)
    : QObject(parent), m_tcpPort(QString::fromStdString(info.tcpPort)),
      m_protocol(QString::fromStdString(info.protocol)),
      m_protocolVersion(QString::fromStdString(info.protocolVersion)), m_credentialsStatus(CS_UNKNOWN),
      m_timeStamp(Clock::now())
{
    moveToApplicationThread(this);
}

QQmlListProperty<UserProjectInfo> ServiceInfo::getUserProjectInfos()
{
    return makeSharedListProperty(this, &m_userProjectInfos);
}

void ServiceInfo::updateUserProjects(UserProjectInfos list)
{
    m_userProjectInfos = std::move(list);
    for (const auto &project : std::as_const(m_userProjectInfos)) {
        if (!project.isNull()) {
            // With C++ ownership the QML engine never deletes an object that the shared pointer
            // still owns.
            QQmlEngine::setObjectOwnership(project.data(), QQmlEngine::CppOwnership);
        }
    }
}

bool ServiceInfo::isTheSame(const ServiceInfo &other, bool strict) const
{
    if (m_protocol != other.m_protocol || m_protocolVersion != other.m_protocolVersion ||
        m_tcpPort != other.m_tcpPort) {
        return false;
    }
    if (!strict) {
        return true;
    }
    if (m_credentialsStatus != other.m_credentialsStatus ||
        m_userProjectInfos.size() != other.m_userProjectInfos.size()) {
        return false;
    }
    // Two null entries count as equal, while a null and a non-null entry differ.
    const auto sameProject = [](const QSharedPointer<UserProjectInfo> &a, const QSharedPointer<UserProjectInfo> &b) {
        return a.isNull() || b.isNull() ? a.isNull() == b.isNull() : *a == *b;
    };
    // Order is ignored: every project here needs an equal one anywhere in the other list, so [B,
    // A] matches [A, B].
    return std::all_of(m_userProjectInfos.cbegin(), m_userProjectInfos.cend(), [&](const auto &project) {
        return std::any_of(other.m_userProjectInfos.cbegin(), other.m_userProjectInfos.cend(),
                           [&](const auto &candidate) { return sameProject(project, candidate); });
    });
}

} // namespace vezed::discovery
