#include "vezed/profiles/ProfileFields.h"

#include "vezed/profiles/ProfileConfig.h"
#include "vezed/projects/RemoteLocations.h"

#include "vxprotocol/api/Services.h"

namespace vezed::profiles {

namespace {

inline constexpr const char *DEFAULT_DISCOVERY_PORT = "2005";

} // namespace

const std::array<ProfileField, 14> &serverFields()
{
    static const std::array<ProfileField, 14> fields{{
        {"vxServerHostName", [] { return QVariant(QString::fromLatin1(VEZED_DEFAULT_VARSERVER_HOSTNAME)); }},
        {"vxServerPortNumber", [] { return QVariant(QString::fromLatin1(VEZED_DEFAULT_VARSERVER_TCP_PORT)); }},
        {"vxServerCommunicationInterval", [] { return QVariant(1000); }},
        {"vxServerCommunicationTimeout", [] { return QVariant(3000); }},
        {"projectDescFileUrl", [] { return QVariant(getDefaultDemoProjectDescFileUrl()); }},
        {"selectedProjectName"},
        {"discoveryQueryPort", [] { return QVariant(QString::fromLatin1(DEFAULT_DISCOVERY_PORT)); }},
        {"discoveryResponsePort", [] { return QVariant(QString::fromLatin1(DEFAULT_DISCOVERY_PORT)); }},
        {"discoveryCommunicationTimeout", [] { return QVariant(1000); }},
        {"vxServerAppName", [] { return QVariant(QString()); }},
        {"vxServerAppServiceName", [] { return QVariant(QString::fromLatin1(api::SERVICE_VXPROTOCOL)); }},
        {"vxServerAppServiceVersion", [] { return QVariant(QString::fromLatin1(api::PROTOCOL_VERSION_1_0)); }},
        {"vxServerUserName"},
        {"vxServerEncryptedPassword"},
    }};
    return fields;
}

const ProfileField &variablesChoiceField()
{
    static const ProfileField field{"describeAndGetAllVariables"};
    return field;
}

} // namespace vezed::profiles
