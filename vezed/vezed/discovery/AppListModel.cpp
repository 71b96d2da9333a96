#include "vezed/discovery/AppListModel.h"

#include "vxprotocol/api/Services.h"

#include "common/Log.h"

#include <QDebug>
#include <QQmlEngine>

#include <algorithm>

namespace vezed::apps {

namespace {

bool speaksSupportedProtocol(const AppInfo &app)
{
    const auto &services = app.getRawServiceInfos();
    return std::any_of(services.cbegin(), services.cend(), [](const auto &service) {
        return service->getProtocol() == QLatin1String(api::SERVICE_VXPROTOCOL) &&
               service->getProtocolVersion() == QLatin1String(api::PROTOCOL_VERSION_1_0);
    });
}

QSharedPointer<AppInfo> findStrictlySame(const QList<QSharedPointer<AppInfo>> &apps, const AppInfo &app)
{
    const auto found =
        std::find_if(apps.cbegin(), apps.cend(), [&app](const auto &known) { return known->isTheSame(app, true); });
    return found == apps.cend() ? nullptr : *found;
}

std::string describe(const AppInfo &app)
{
    return app.getUid().toStdString() + " (" + app.getIp().toStdString() + ")";
}

} // namespace

AppListModel::AppListModel(QObject *parent) : QAbstractListModel(parent) {}

int AppListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_appInfos.size());
}

QVariant AppListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= m_appInfos.size() || role < TypeRole || role > ServiceInfosRole) {
        qDebug().nospace().noquote() << "AppListModel::data() - role " << role << " or index " << row << "out of range";
        return {};
    }
    AppInfo *app = m_appInfos.at(row).data();
    switch (static_cast<Roles>(role)) {
    case TypeRole:
        return app->getType();
    case NameRole:
        return app->getName();
    case UidRole:
        return app->getUid();
    case IpRole:
        return app->getIp();
    case VersionRole:
        return app->getVersion();
    case BestServiceRole:
        return QVariant::fromValue(app->getBestService());
    case ServiceInfosRole:
        return QVariant::fromValue(app->getServiceInfos());
    }
    return {};
}

QHash<int, QByteArray> AppListModel::roleNames() const
{
    return {
        {TypeRole, "type"},
        {NameRole, "name"},
        {UidRole, "uid"},
        {IpRole, "ip"},
        {VersionRole, "version"},
        {BestServiceRole, "bestService"},
        {ServiceInfosRole, "serviceInfos"},
    };
}

void AppListModel::updateModel(AppInfosPtr appInfos, bool forceClearOld)
{
    if (forceClearOld) {
        clearAll();
    }
    if (!appInfos.isNull()) {
        mergeIn(*appInfos);
    }
    removeExpired();
    removeOlderDuplicates();
}

void AppListModel::clearAll()
{
    if (m_appInfos.isEmpty()) {
        return;
    }
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_appInfos.size()) - 1);
    common::Log(common::LogLevel::Debug) << "AppListModel - removing all items - " << m_appInfos.size();
    m_appInfos.clear();
    endRemoveRows();
}

void AppListModel::mergeIn(const QList<QSharedPointer<AppInfo>> &appInfos)
{
    QList<QSharedPointer<AppInfo>> appended;
    for (const auto &app : appInfos) {
        if (app.isNull() || !speaksSupportedProtocol(*app)) {
            continue;
        }
        // A record repeated within one cycle matches the copy appended a moment ago.
        auto known = findStrictlySame(m_appInfos, *app);
        if (known.isNull()) {
            known = findStrictlySame(appended, *app);
        }
        if (!known.isNull()) {
            known->updateTimeStamp();
            continue;
        }
        QQmlEngine::setObjectOwnership(app.data(), QQmlEngine::CppOwnership);
        common::Log(common::LogLevel::Debug) << "AppListModel: adding " << describe(*app);
        appended.append(app);
    }
    if (appended.isEmpty()) {
        return;
    }
    const auto first = static_cast<int>(m_appInfos.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(appended.size()) - 1);
    m_appInfos.append(appended);
    endInsertRows();
}

void AppListModel::removeExpired()
{
    const auto limit = ServiceInfo::Clock::now() - EXPIRY;
    for (int row = 0; row < m_appInfos.size();) {
        if (m_appInfos.at(row)->isValid(limit)) {
            ++row;
            continue;
        }
        common::Log(common::LogLevel::Debug)
            << "AppListModel: removing not responding apps " << describe(*m_appInfos.at(row));
        removeRow(row);
    }
}

void AppListModel::removeOlderDuplicates()
{
    for (int row = 0; row < m_appInfos.size();) {
        const AppInfo &earlier = *m_appInfos.at(row);
        const bool hasLaterTwin = std::any_of(m_appInfos.cbegin() + row + 1, m_appInfos.cend(),
                                              [&earlier](const auto &later) { return earlier == *later; });
        if (!hasLaterTwin) {
            ++row;
            continue;
        }
        common::Log(common::LogLevel::Debug) << "AppListModel: removing old duplicated apps " << describe(earlier);
        removeRow(row);
    }
}

void AppListModel::removeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_appInfos.removeAt(row);
    endRemoveRows();
}

} // namespace vezed::apps
