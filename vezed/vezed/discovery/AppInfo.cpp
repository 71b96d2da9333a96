/*
 * Holds one discovered server application for QML. The constructor copies its identity strings and
 * wraps each discovered service in a shared ServiceInfo, then moves the object to the application
 * thread. updateBestService picks the service that the bestService property exposes from the
 * credential statuses. updateTimeStamp and isValid together tell whether any service was seen
 * lately, and isTheSame compares two discoveries.
 */
#include "vezed/discovery/AppInfo.h"

#include "vezed/support/ApplicationThread.h"
#include "vezed/support/SharedListProperty.h"

#include <algorithm>

namespace vezed::discovery {

AppInfo::AppInfo(QObject *parent) : QObject(parent)
{
    moveToApplicationThread(this);
}

AppInfo::AppInfo(const vxprotocol::v2::DiscoveryInfo &info, QObject *parent)
    : QObject(parent), m_type(QString::fromStdString(info.type)), m_name(QString::fromStdString(info.name)),
      m_uid(QString::fromStdString(info.uid)), m_ip(QString::fromStdString(info.ip)),
      m_version(QString::fromStdString(info.version))
{
    m_serviceInfos.reserve(static_cast<qsizetype>(info.services.size()));
    for (const auto &service : info.services) {
        m_serviceInfos.append(QSharedPointer<ServiceInfo>::create(service));
    }
    moveToApplicationThread(this);
}

QQmlListProperty<ServiceInfo> AppInfo::getServiceInfos()
{
    return makeSharedListProperty(this, &m_serviceInfos);
}

ServiceInfo::CredentialsStatus AppInfo::getBestCredentialsStatus() const
{
    return m_bestService.isNull() ? ServiceInfo::CS_UNKNOWN : m_bestService->getCredentialsStatus();
}

void AppInfo::updateBestService()
{
    // Example: statuses [not tried, denied, no read, denied]. The first service starts as best.
    // The first denied replaces it because best is not read-restricted. Then the read-restricted
    // one replaces that, and the last denied leaves it. The dereference below is reached only with
    // a non-empty list, so the starting service is never null.
    m_bestService = m_serviceInfos.isEmpty() ? nullptr : m_serviceInfos.first();
    for (const auto &service : std::as_const(m_serviceInfos)) {
        switch (service->getCredentialsStatus()) {
        case ServiceInfo::CS_NOT_REQUIRED:
        case ServiceInfo::CS_GRANTED:
            m_bestService = service;
            return;
        case ServiceInfo::CS_NO_READ_PERMISSIONS:
            m_bestService = service;
            break;
        case ServiceInfo::CS_DENIED:
            if (m_bestService->getCredentialsStatus() != ServiceInfo::CS_NO_READ_PERMISSIONS) {
                m_bestService = service;
            }
            break;
        case ServiceInfo::CS_UNKNOWN:
        case ServiceInfo::CS_NOT_TRIED:
        case ServiceInfo::CS_UNREACHABLE:
            break;
        }
    }
}

void AppInfo::updateTimeStamp()
{
    // The clock is read once, so all services get the same time.
    const auto now = ServiceInfo::Clock::now();
    for (const auto &service : std::as_const(m_serviceInfos)) {
        service->updateTimeStamp(now);
    }
}

bool AppInfo::isValid(ServiceInfo::Clock::time_point limit) const
{
    return std::any_of(m_serviceInfos.cbegin(), m_serviceInfos.cend(),
                       [limit](const auto &service) { return service->getTimeStamp() > limit; });
}

bool AppInfo::isTheSame(const AppInfo &other, bool strict) const
{
    if (m_name != other.m_name || m_ip != other.m_ip || m_type != other.m_type || m_uid != other.m_uid ||
        m_serviceInfos.size() != other.m_serviceInfos.size()) {
        return false;
    }
    // Sizes must match, but one service of `other` may count as the counterpart of several here.
    return std::all_of(m_serviceInfos.cbegin(), m_serviceInfos.cend(), [&](const auto &service) {
        return std::any_of(other.m_serviceInfos.cbegin(), other.m_serviceInfos.cend(),
                           [&](const auto &candidate) { return service->isTheSame(*candidate, strict); });
    });
}

} // namespace vezed::discovery
