#include "vezed/profiles/ProfileFields.h"

#include "vezed/connection/ConnectionSettings.h"
#include "vezed/projects/RemoteLocations.h"

#include <QtGlobal>

namespace vezed::profiles {

namespace {

// A new profile connects as a connection made without settings does; the defaults of those
// fields are written there once.
const ConnectionSettings &connectionDefaults()
{
    static const ConnectionSettings defaults;
    return defaults;
}

const char *const applicationGroup =
    QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Controller Application Settings");
const char *const communicationGroup =
    QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Controller Communication Settings");
const char *const discoveryGroup =
    QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Controller Discovery Settings");
const char *const projectGroup = QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "User Project Settings");

} // namespace

const std::array<ProfileField, 17> &serverFields()
{
    // clang-format off
    static const std::array<ProfileField, 17> fields{{
        {"vxServerHostName", [] { return QVariant(connectionDefaults().hostName); }, FieldKind::Text,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Host Name"), communicationGroup, 4,
         "hostNameField"},
        {"vxServerPortNumber", [] { return QVariant(connectionDefaults().portNumber); }, FieldKind::Port,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "TCP Port"), communicationGroup, 5,
         "tcpPortField"},
        {"vxServerCommunicationInterval", [] { return QVariant(connectionDefaults().communicationIntervalMs); },
         FieldKind::PositiveWholeNumber,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Communication Interval [ms]"), communicationGroup, 7,
         "communicationIntervalField"},
        {"vxServerCommunicationTimeout", [] { return QVariant(connectionDefaults().communicationTimeoutMs); },
         FieldKind::PositiveWholeNumber,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Communication Timeout [ms]"), communicationGroup, 6,
         "communicationTimeoutField"},
        {"projectDescFileUrl", [] { return QVariant(getDefaultDemoProjectDescFileUrl()); }, FieldKind::Text,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "User Project Description File"), projectGroup, 15,
         "projectDescFileField"},
        {"selectedProjectName", nullptr, FieldKind::Text,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "User Project Name"), projectGroup, 14,
         "projectNameField"},
        {"discoveryQueryPort", [] { return QVariant(connectionDefaults().discoveryQueryPort); }, FieldKind::Port,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Query UDP Port"), discoveryGroup, 11,
         "queryPortField"},
        {"discoveryResponsePort", [] { return QVariant(connectionDefaults().discoveryResponsePort); }, FieldKind::Port,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Response UDP Port"), discoveryGroup, 12,
         "responsePortField"},
        {"discoveryCommunicationTimeout", [] { return QVariant(connectionDefaults().discoveryTimeoutMs); },
         FieldKind::PositiveWholeNumber,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Communication Timeout [ms]"), discoveryGroup, 13,
         "discoveryTimeoutField"},
        {"vxServerAppName", [] { return QVariant(connectionDefaults().appName); }, FieldKind::Text,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Application Name"), applicationGroup, 1,
         "appNameField"},
        {"vxServerAppServiceName", [] { return QVariant(connectionDefaults().appServiceName); }, FieldKind::Text,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Service Name"), applicationGroup, 2,
         "serviceNameField"},
        {"vxServerAppServiceVersion", [] { return QVariant(connectionDefaults().appServiceVersion); }, FieldKind::Text,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Service Version"), applicationGroup, 3,
         "serviceVersionField"},
        // The credentials belong to the authorization page.
        {"vxServerUserName"},
        {"vxServerEncryptedPassword", nullptr, FieldKind::Password},
        // Last, so the roles of the older fields keep their numbers. The application's uid
        // comes from discovery only.
        {"vxServerAppUid", [] { return QVariant(connectionDefaults().appUid); }},
        {"projectPublisherKey", [] { return QVariant(QString()); }, FieldKind::PublisherKey,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Publisher Key (minisign, optional)"), projectGroup,
         16, "publisherKeyField"},
        // How long an operator's write may wait for the server before it is dropped rather
        // than sent late; 0 keeps it until it is sent.
        {"vxServerWriteLimit", [] { return QVariant(connectionDefaults().writeLimitMs); }, FieldKind::WholeNumber,
         QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Write Limit [ms] (0: keep until sent)"),
         communicationGroup, 8, "writeLimitField"},
    }};
    // clang-format on
    return fields;
}

const ProfileField &variablesChoiceField()
{
    static const ProfileField field{"describeAndGetAllVariables",
                                    nullptr,
                                    FieldKind::Switch,
                                    QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Read all variables"),
                                    communicationGroup,
                                    9,
                                    "readAllVariablesSwitch"};
    return field;
}

const ProfileField &followableAddressesField()
{
    static const ProfileField field{
        "vxServerFollowableAddresses", [] { return QVariant(QString()); }, FieldKind::OptionalText,
        QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage",
                          "Addresses Followed Without Asking (host or host:port, optional)"),
        discoveryGroup,
        // After the discovery time-out: the page keeps the table's order among equals.
        13, "followableAddressesField"};
    return field;
}

const char *kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return "text";
    case FieldKind::Port:
        return "port";
    case FieldKind::PositiveWholeNumber:
        return "positiveWholeNumber";
    case FieldKind::WholeNumber:
        return "wholeNumber";
    case FieldKind::Switch:
        return "switch";
    case FieldKind::Password:
        return "password";
    case FieldKind::PublisherKey:
        return "publisherKey";
    case FieldKind::OptionalText:
        return "optionalText";
    }
    return "text";
}

} // namespace vezed::profiles
