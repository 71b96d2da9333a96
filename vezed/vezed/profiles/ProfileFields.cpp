#include "vezed/profiles/ProfileFields.h"

#include "vezed/connection/ConnectionSettings.h"
#include "vezed/projects/RemoteLocations.h"

namespace vezed::profiles {

namespace {

// A new profile connects as a connection made without settings does; the defaults of those
// fields are written there once.
const ConnectionSettings &connectionDefaults()
{
    static const ConnectionSettings defaults;
    return defaults;
}

} // namespace

const std::array<ProfileField, 17> &serverFields()
{
    static const std::array<ProfileField, 17> fields{{
        {"vxServerHostName", [] { return QVariant(connectionDefaults().hostName); }},
        {"vxServerPortNumber", [] { return QVariant(connectionDefaults().portNumber); }},
        {"vxServerCommunicationInterval", [] { return QVariant(connectionDefaults().communicationIntervalMs); }},
        {"vxServerCommunicationTimeout", [] { return QVariant(connectionDefaults().communicationTimeoutMs); }},
        {"projectDescFileUrl", [] { return QVariant(getDefaultDemoProjectDescFileUrl()); }},
        {"selectedProjectName"},
        {"discoveryQueryPort", [] { return QVariant(connectionDefaults().discoveryQueryPort); }},
        {"discoveryResponsePort", [] { return QVariant(connectionDefaults().discoveryResponsePort); }},
        {"discoveryCommunicationTimeout", [] { return QVariant(connectionDefaults().discoveryTimeoutMs); }},
        {"vxServerAppName", [] { return QVariant(connectionDefaults().appName); }},
        {"vxServerAppServiceName", [] { return QVariant(connectionDefaults().appServiceName); }},
        {"vxServerAppServiceVersion", [] { return QVariant(connectionDefaults().appServiceVersion); }},
        {"vxServerUserName"},
        {"vxServerEncryptedPassword"},
        // Last, so the roles of the older fields keep their numbers.
        {"vxServerAppUid", [] { return QVariant(connectionDefaults().appUid); }},
        {"projectPublisherKey", [] { return QVariant(QString()); }},
        {"vxServerWriteLimit", [] { return QVariant(connectionDefaults().writeLimitMs); }},
    }};
    return fields;
}

const ProfileField &variablesChoiceField()
{
    static const ProfileField field{"describeAndGetAllVariables"};
    return field;
}

} // namespace vezed::profiles
