#pragma once

#include "vezed/projects/UserProjectInfo.h"

#include "vxprotocol/v2/DiscoveryInfo.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QSharedPointer>
#include <QString>

#include <chrono>

namespace vezed::discovery {

// One service of a discovered server application: where it listens, what the credentials
// probe found, the WAN address the server reported and the user projects it offers.
class ServiceInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString wanTcpPort READ getWanTcpPort CONSTANT)
    Q_PROPERTY(QString wanHostName READ getWanHostName CONSTANT)
    Q_PROPERTY(QString tcpPort READ getTcpPort CONSTANT)
    Q_PROPERTY(QString protocol READ getProtocol CONSTANT)
    Q_PROPERTY(QString protocolVersion READ getProtocolVersion CONSTANT)
    Q_PROPERTY(CredentialsStatus credentialsStatus READ getCredentialsStatus CONSTANT)
    Q_PROPERTY(QQmlListProperty<vezed::UserProjectInfo> userProjectInfos READ getUserProjectInfos CONSTANT)

public:
    enum CredentialsStatus {
        CS_NOT_REQUIRED = 0,
        CS_DENIED = 1,
        CS_GRANTED = 2,
        CS_NO_READ_PERMISSIONS = 3,
        CS_UNKNOWN = 4,
        // Wants a password and was only asked for a salt: the proof goes to the chosen server alone.
        CS_NOT_TRIED = 5,
        // The probe failed (no connection, no answer in time, a malformed answer).
        CS_UNREACHABLE = 6,
    };
    Q_ENUM(CredentialsStatus)

    using Clock = std::chrono::steady_clock;
    using UserProjectInfos = QList<QSharedPointer<UserProjectInfo>>;

    explicit ServiceInfo(QObject *parent = nullptr);
    explicit ServiceInfo(const vxprotocol::v2::DiscoveryInfo::ServiceInfo &info, QObject *parent = nullptr);
    ~ServiceInfo() override = default;

    void updateCredentialsStatus(CredentialsStatus status) { m_credentialsStatus = status; }
    CredentialsStatus getCredentialsStatus() const { return m_credentialsStatus; }

    void setWanHostName(const QString &text) { m_wanHostName = text; }
    void setWanTcpPort(const QString &text) { m_wanTcpPort = text; }
    QString getWanHostName() const { return m_wanHostName; }
    QString getWanTcpPort() const { return m_wanTcpPort; }

    QString getTcpPort() const { return m_tcpPort; }
    QString getProtocol() const { return m_protocol; }
    QString getProtocolVersion() const { return m_protocolVersion; }
    const QString &protocol() const { return m_protocol; }

    Clock::time_point getTimeStamp() const { return m_timeStamp; }
    void updateTimeStamp(Clock::time_point timePoint) { m_timeStamp = timePoint; }

    QQmlListProperty<UserProjectInfo> getUserProjectInfos();
    const UserProjectInfos &getRawUserProjectInfos() const { return m_userProjectInfos; }
    // Takes the list over; QML may show the projects but never deletes them.
    void updateUserProjects(UserProjectInfos list);

    // Same address and protocol; with `strict` also the same probe outcome and projects.
    bool isTheSame(const ServiceInfo &other, bool strict) const;
    bool operator==(const ServiceInfo &other) const { return isTheSame(other, false); }
    bool operator!=(const ServiceInfo &other) const { return !isTheSame(other, false); }

private:
    QString m_wanHostName;
    QString m_wanTcpPort;
    QString m_tcpPort;
    QString m_protocol;
    QString m_protocolVersion;
    UserProjectInfos m_userProjectInfos;
    CredentialsStatus m_credentialsStatus = CS_NOT_REQUIRED;
    Clock::time_point m_timeStamp{};
};

} // namespace vezed::discovery
