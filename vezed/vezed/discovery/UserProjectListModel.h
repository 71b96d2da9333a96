#pragma once

#include "vezed/discovery/ServiceInfo.h"
#include "vezed/support/ObjectListModel.h"

#include <QSharedPointer>

namespace vezed::apps {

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

    void updateModel(const QSharedPointer<ServiceInfo> &service);
};

} // namespace vezed::apps
