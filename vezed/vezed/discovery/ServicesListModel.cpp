#include "vezed/discovery/ServicesListModel.h"

#include <QDebug>

#include <utility>

namespace vezed::apps {

namespace {

int serviceCount(const QSharedPointer<AppInfo> &app)
{
    return app.isNull() ? 0 : static_cast<int>(app->getRawServiceInfos().size());
}

} // namespace

ServicesListModel::ServicesListModel(QObject *parent) : QAbstractListModel(parent) {}

int ServicesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : serviceCount(m_appInfo);
}

QVariant ServicesListModel::data(const QModelIndex &index, int role) const
{
    if (m_appInfo.isNull()) {
        qDebug().noquote() << "ServicesListModel::data() - no app info ";
        return {};
    }
    const int row = index.row();
    const auto &services = m_appInfo->getRawServiceInfos();
    if (row < 0 || row >= services.size() || role < TcpPortRole || role > WanTcpPortRole) {
        qDebug().nospace().noquote() << "ServicesListModel::data() - role " << role << " or index " << row
                                     << "out of range";
        return {};
    }
    ServiceInfo *service = services.at(row).data();
    switch (static_cast<Roles>(role)) {
    case TcpPortRole:
        return service->getTcpPort();
    case ProtocolRole:
        return service->getProtocol();
    case ProtocolVersionRole:
        return service->getProtocolVersion();
    case UserProjectInfosRole:
        return QVariant::fromValue(service->getUserProjectInfos());
    case CredentialsStatusRole:
        return QVariant::fromValue(service->getCredentialsStatus());
    case WanHostNameRole:
        return service->getWanHostName();
    case WanTcpPortRole:
        return service->getWanTcpPort();
    }
    return {};
}

QHash<int, QByteArray> ServicesListModel::roleNames() const
{
    return {
        {TcpPortRole, "tcpPort"},
        {ProtocolRole, "protocol"},
        {ProtocolVersionRole, "protocolVersion"},
        {UserProjectInfosRole, "userProjectInfos"},
        {CredentialsStatusRole, "credentialsStatus"},
        {WanHostNameRole, "wanHostName"},
        {WanTcpPortRole, "wanTcpPort"},
    };
}

void ServicesListModel::updateModel(QSharedPointer<AppInfo> app)
{
    if (const int oldCount = serviceCount(m_appInfo); oldCount > 0) {
        beginRemoveRows(QModelIndex(), 0, oldCount - 1);
        m_appInfo.reset();
        endRemoveRows();
    }
    const int newCount = serviceCount(app);
    if (newCount > 0) {
        beginInsertRows(QModelIndex(), 0, newCount - 1);
    }
    m_appInfo = std::move(app);
    if (newCount > 0) {
        endInsertRows();
    }
}

int ServicesListModel::getServiceIdx(const ServiceInfo *service) const
{
    if (m_appInfo.isNull()) {
        return -1;
    }
    const auto &services = m_appInfo->getRawServiceInfos();
    for (int row = 0; row < services.size(); ++row) {
        if (services.at(row).data() == service) {
            return row;
        }
    }
    return -1;
}

} // namespace vezed::apps
