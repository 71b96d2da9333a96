#pragma once

#include "vezed/discovery/AppInfo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSharedPointer>

namespace vezed::apps {

// The services of one application, shown live from the application record it holds.
class ServicesListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles {
        TcpPortRole = Qt::UserRole + 1,
        ProtocolRole,
        ProtocolVersionRole,
        UserProjectInfosRole,
        CredentialsStatusRole,
        WanHostNameRole,
        WanTcpPortRole,
    };

    explicit ServicesListModel(QObject *parent = nullptr);
    ~ServicesListModel() override = default;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void updateModel(QSharedPointer<AppInfo> app);
    // The row of that very service object, or -1.
    int getServiceIdx(const ServiceInfo *service) const;

private:
    QSharedPointer<AppInfo> m_appInfo;
};

} // namespace vezed::apps
