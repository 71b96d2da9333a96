#pragma once

#include "vezed/projects/UserProjectInfo.h"
#include "vezed/support/ObjectListModel.h"

#include <QList>
#include <QSharedPointer>

namespace vezed {

// The user projects one service offers, copied when the service is chosen.
class UserProjectListModel : public RecordListModel<UserProjectInfo> {
    Q_OBJECT

public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        UrlRole,
        VersionRole,
        AuthorRole,
        CreationDTRole,
        DescFileUrlRole,
    };

    explicit UserProjectListModel(QObject *parent = nullptr);
    ~UserProjectListModel() override = default;

    // Shows a copy of `projects` (a service's), in place of what it showed.
    void updateModel(const QList<QSharedPointer<UserProjectInfo>> &projects);
};

} // namespace vezed
