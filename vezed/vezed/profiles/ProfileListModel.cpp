#include "vezed/profiles/ProfileListModel.h"

#include "common/Log.h"

#include <QDebug>
#include <QQmlEngine>

#include <algorithm>

namespace vezed::profiles {

namespace {

// QString's operator< compares UTF-16 code units, case-sensitively.
bool nameLess(const QSharedPointer<ProfileConfig> &left, const QSharedPointer<ProfileConfig> &right)
{
    return left->getName() < right->getName();
}

} // namespace

ProfileListModel::ProfileListModel(QObject *parent) : QAbstractListModel(parent)
{
    common::Log(common::LogLevel::Debug) << "ProfileListModel::ProfileListModel()";
}

ProfileListModel::~ProfileListModel()
{
    common::Log(common::LogLevel::Debug) << "ProfileListModel::~ProfileListModel()";
}

int ProfileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_profiles.size());
}

QVariant ProfileListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= m_profiles.size() || role < ROLE_NAME || role > ROLE_VXSERVERENCRYPTEDPASSWORD) {
        qDebug() << "ProfileListModel::data() - role " << role << " or index " << row << " out of range";
        return {};
    }
    const ProfileConfig &profile = *m_profiles.at(row);
    switch (static_cast<Role>(role)) {
    case ROLE_NAME:
        return profile.getName();
    case ROLE_VXSERVERHOSTNAME:
        return profile.getVxServerHostName();
    case ROLE_VXSERVERPORTNUMBER:
        return profile.getVxServerPortNumber();
    case ROLE_VXSERVERCOMMUNICATIONINTERVAL:
        return profile.getVxServerCommunicationInterval();
    case ROLE_VXSERVERCOMMUNICATIONTIMEOUT:
        return profile.getVxServerCommunicationTimeout();
    case ROLE_PROJECTDESCFILEURL:
        return profile.getProjectDescFileUrl();
    case ROLE_SELECTEDPROJECTNAME:
        return profile.getSelectedProjectName();
    case ROLE_DISCOVERYQUERYPORT:
        return profile.getDiscoveryQueryPort();
    case ROLE_DISCOVERYRESPONSEPORT:
        return profile.getDiscoveryResponsePort();
    case ROLE_DISCOVERYCOMMUNICATIONTIMEOUT:
        return profile.getDiscoveryCommunicationTimeout();
    case ROLE_VXSERVERAPPNAME:
        return profile.getVxServerAppName();
    case ROLE_VXSERVERAPPSERVICENAME:
        return profile.getVxServerAppServiceName();
    case ROLE_VXSERVERAPPSERVICEVERSION:
        return profile.getVxServerAppServiceVersion();
    case ROLE_VXSERVERUSERNAME:
        return profile.getVxServerUserName();
    case ROLE_VXSERVERENCRYPTEDPASSWORD:
        return profile.getVxServerEncryptedPassword();
    }
    return {};
}

QHash<int, QByteArray> ProfileListModel::roleNames() const
{
    return {
        {ROLE_NAME, "name"},
        {ROLE_VXSERVERHOSTNAME, "vxServerHostName"},
        {ROLE_VXSERVERPORTNUMBER, "vxServerPortNumber"},
        {ROLE_VXSERVERCOMMUNICATIONINTERVAL, "vxServerCommunicationInterval"},
        {ROLE_VXSERVERCOMMUNICATIONTIMEOUT, "vxServerCommunicationTimeout"},
        {ROLE_PROJECTDESCFILEURL, "projectDescFileUrl"},
        {ROLE_SELECTEDPROJECTNAME, "selectedProjectName"},
        {ROLE_DISCOVERYQUERYPORT, "discoveryQueryPort"},
        {ROLE_DISCOVERYRESPONSEPORT, "discoveryResponsePort"},
        {ROLE_DISCOVERYCOMMUNICATIONTIMEOUT, "discoveryCommunicationTimeout"},
        {ROLE_VXSERVERAPPNAME, "vxServerAppName"},
        {ROLE_VXSERVERAPPSERVICENAME, "vxServerAppServiceName"},
        {ROLE_VXSERVERAPPSERVICEVERSION, "vxServerAppServiceVersion"},
        {ROLE_VXSERVERUSERNAME, "vxServerUserName"},
        {ROLE_VXSERVERENCRYPTEDPASSWORD, "vxServerEncryptedPassword"},
    };
}

void ProfileListModel::clear()
{
    if (m_profiles.isEmpty()) {
        return;
    }
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_profiles.size()) - 1);
    m_profiles.clear();
    endRemoveRows();
}

int ProfileListModel::findRow(const QString &name) const
{
    const auto found = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                    [&name](const QSharedPointer<ProfileConfig> &p) { return p->getName() == name; });
    return found == m_profiles.cend() ? -1 : static_cast<int>(found - m_profiles.cbegin());
}

int ProfileListModel::addOrUpdateProfile(const QSharedPointer<ProfileConfig> &profile)
{
    if (profile.isNull()) {
        return -1;
    }
    // Pages read profiles through this list; the engine must never take them over.
    QQmlEngine::setObjectOwnership(profile.data(), QQmlEngine::CppOwnership);

    const int existing = findRow(profile->getName());
    if (existing >= 0) {
        m_profiles[existing] = profile;
        const QModelIndex changed = index(existing);
        emit dataChanged(changed, changed);
        return existing;
    }
    // The sorted position is where the new row is announced, so it is found before the
    // insertion rather than by sorting afterwards.
    const auto position = std::upper_bound(m_profiles.begin(), m_profiles.end(), profile, nameLess);
    const int row = static_cast<int>(position - m_profiles.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_profiles.insert(row, profile);
    endInsertRows();
    return row;
}

void ProfileListModel::removeProfile(const QString &name)
{
    const int row = findRow(name);
    if (row < 0) {
        return;
    }
    m_profiles.at(row)->removeProfileFromDisk();
    beginRemoveRows(QModelIndex(), row, row);
    m_profiles.removeAt(row);
    endRemoveRows();
}

} // namespace vezed::profiles
