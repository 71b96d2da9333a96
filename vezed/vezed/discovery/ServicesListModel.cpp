/*
 * Shows the services of one application to QML, one row per service record, with role names that
 * match the record's properties. The rows are replaced all at once from the application's list.
 */
#include "vezed/discovery/ServicesListModel.h"

#include <algorithm>

namespace vezed::discovery {

ServicesListModel::ServicesListModel(QObject *parent)
    : RecordListModel({{TcpPortRole, "tcpPort"},
                       {ProtocolRole, "protocol"},
                       {ProtocolVersionRole, "protocolVersion"},
                       {UserProjectInfosRole, "userProjectInfos"},
                       {CredentialsStatusRole, "credentialsStatus"},
                       {WanHostNameRole, "wanHostName"},
                       {WanTcpPortRole, "wanTcpPort"}},
                      parent)
{
}

void ServicesListModel::updateModel(const QSharedPointer<AppInfo> &app)
{
    // A null application empties the rows rather than leaving the last application's services
    // shown.
    replaceAll(app.isNull() ? Records() : app->getRawServiceInfos());
}

int ServicesListModel::getServiceIdx(const ServiceInfo *service) const
{
    const auto found = std::find_if(records().cbegin(), records().cend(),
                                    [service](const auto &known) { return known.data() == service; });
    // This compares pointers, not contents, so an equal service from another cycle gives -1. The
    // distance from the start is the row.
    return found == records().cend() ? -1 : static_cast<int>(found - records().cbegin());
}

} // namespace vezed::discovery
