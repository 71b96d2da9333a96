#pragma once

#include "vezed/discovery/AppInfo.h"
#include "vezed/support/ObjectListModel.h"

#include <QSharedPointer>

namespace vezed::discovery {

// The services of the application chosen in the settings wizard.
class ServicesListModel : public RecordListModel<ServiceInfo> {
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

    // Shows the services `app` has now; a null application empties the list.
    void updateModel(const QSharedPointer<AppInfo> &app);
    // The row of that very service object, or -1.
    int getServiceIdx(const ServiceInfo *service) const;
};

} // namespace vezed::discovery
