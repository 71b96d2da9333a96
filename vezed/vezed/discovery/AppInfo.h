#pragma once

#include "vezed/discovery/ServiceInfo.h"

#include "vxprotocol/v2/DiscoveryInfo.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QSharedPointer>
#include <QString>

namespace vezed::discovery {

// One server application as discovery found it, with its services and the one best to
// connect to.
class AppInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString type READ getType CONSTANT)
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QString uid READ getUid CONSTANT)
    Q_PROPERTY(QString ip READ getIp CONSTANT)
    Q_PROPERTY(QString version READ getVersion CONSTANT)
    Q_PROPERTY(vezed::discovery::ServiceInfo *bestService READ getBestService CONSTANT)
    Q_PROPERTY(QQmlListProperty<vezed::discovery::ServiceInfo> serviceInfos READ getServiceInfos CONSTANT)

public:
    using ServiceInfos = QList<QSharedPointer<ServiceInfo>>;

    explicit AppInfo(QObject *parent = nullptr);
    explicit AppInfo(const vxprotocol::v2::DiscoveryInfo &info, QObject *parent = nullptr);
    ~AppInfo() override = default;

    QString getType() const { return m_type; }
    QString getName() const { return m_name; }
    QString getUid() const { return m_uid; }
    QString getIp() const { return m_ip; }
    QString getVersion() const { return m_version; }
    ServiceInfo *getBestService() const { return m_bestService.data(); }
    QQmlListProperty<ServiceInfo> getServiceInfos();
    const ServiceInfos &getRawServiceInfos() const { return m_serviceInfos; }

    ServiceInfo::CredentialsStatus getBestCredentialsStatus() const;

    // The first usable service; else the last read-restricted one; else the last denied one;
    // else the first service.
    void updateBestService();
    // Gives every service the same moment, read once.
    void updateTimeStamp();
    // Whether any service was seen after `limit`.
    bool isValid(ServiceInfo::Clock::time_point limit) const;

    // Same identity and the same number of services, each with a counterpart in `other`.
    bool isTheSame(const AppInfo &other, bool strict) const;
    bool operator==(const AppInfo &other) const { return isTheSame(other, false); }
    bool operator!=(const AppInfo &other) const { return !isTheSame(other, false); }

private:
    QString m_type;
    QString m_name;
    QString m_uid;
    QString m_ip;
    QString m_version;
    QSharedPointer<ServiceInfo> m_bestService;
    ServiceInfos m_serviceInfos;
};

using AppInfosPtr = QSharedPointer<QList<QSharedPointer<AppInfo>>>;

} // namespace vezed::discovery

Q_DECLARE_METATYPE(vezed::discovery::AppInfosPtr)
