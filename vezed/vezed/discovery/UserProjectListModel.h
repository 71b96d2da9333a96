#pragma once

#include "vezed/discovery/ServiceInfo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSharedPointer>

namespace vezed::apps {

// The user projects one service offers, copied when the service is chosen.
class UserProjectListModel : public QAbstractListModel {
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

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void updateModel(QSharedPointer<ServiceInfo> service);

private:
    ServiceInfo::UserProjectInfos m_userProjectInfos;
};

} // namespace vezed::apps
