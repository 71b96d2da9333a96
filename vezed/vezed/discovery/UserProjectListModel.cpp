#include "vezed/discovery/UserProjectListModel.h"

#include <QDebug>

namespace vezed::apps {

UserProjectListModel::UserProjectListModel(QObject *parent) : QAbstractListModel(parent) {}

int UserProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_userProjectInfos.size());
}

QVariant UserProjectListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= m_userProjectInfos.size() || role < NameRole || role > DescFileUrlRole ||
        m_userProjectInfos.at(row).isNull()) {
        qDebug().nospace().noquote() << "UserProjectListModel::data() - role " << role << " or index " << row
                                     << " out of range";
        return {};
    }
    const UserProjectInfo *project = m_userProjectInfos.at(row).data();
    switch (static_cast<Roles>(role)) {
    case NameRole:
        return project->getName();
    case UrlRole:
        return project->getUrl();
    case VersionRole:
        return project->getVersion();
    case AuthorRole:
        return project->getAuthor();
    case CreationDTRole:
        return project->getCreationDT();
    case DescFileUrlRole:
        return project->getDescFileUrl();
    }
    return {};
}

QHash<int, QByteArray> UserProjectListModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {UrlRole, "url"},
        {VersionRole, "version"},
        {AuthorRole, "author"},
        {CreationDTRole, "creationDT"},
        {DescFileUrlRole, "descFileUrl"},
    };
}

void UserProjectListModel::updateModel(QSharedPointer<ServiceInfo> service)
{
    if (!m_userProjectInfos.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_userProjectInfos.size()) - 1);
        m_userProjectInfos.clear();
        endRemoveRows();
    }
    if (service.isNull() || service->getRawUserProjectInfos().isEmpty()) {
        return;
    }
    const auto &projects = service->getRawUserProjectInfos();
    beginInsertRows(QModelIndex(), 0, static_cast<int>(projects.size()) - 1);
    m_userProjectInfos = projects;
    endInsertRows();
}

} // namespace vezed::apps
