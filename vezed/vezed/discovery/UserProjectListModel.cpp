/*
 * Shows the user projects one service offers as rows for QML, replaced all at once from the
 * service's project list.
 */
#include "vezed/discovery/UserProjectListModel.h"

namespace vezed::apps {

UserProjectListModel::UserProjectListModel(QObject *parent)
    : RecordListModel({{NameRole, "name"},
                       {UrlRole, "url"},
                       {VersionRole, "version"},
                       {AuthorRole, "author"},
                       {CreationDTRole, "creationDT"},
                       {DescFileUrlRole, "descFileUrl"}},
                      parent)
{
}

void UserProjectListModel::updateModel(const QSharedPointer<ServiceInfo> &service)
{
    // A null service empties the rows rather than keeping the last service's projects.
    replaceAll(service.isNull() ? Records() : service->getRawUserProjectInfos());
}

} // namespace vezed::apps
