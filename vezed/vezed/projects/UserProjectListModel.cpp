/*
 * Shows a list of shared project records to QML, mapping each role number to the record property a
 * delegate reads by that name.
 */
#include "vezed/projects/UserProjectListModel.h"

namespace vezed {

// Only these six properties have roles; comment, sha256 and theNewestVersion are not reachable
// through the model.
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

void UserProjectListModel::updateModel(const QList<QSharedPointer<UserProjectInfo>> &projects)
{
    replaceAll(projects);
}

} // namespace vezed
