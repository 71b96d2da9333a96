#pragma once

#include "vezed/connection/ConnectionSettings.h"
#include "vezed/support/SettingField.h"

#include <QString>

namespace vezed::profiles {

// The translation context of the labels and group titles: the manual settings page's, where
// they were first written and translated.
inline constexpr const char *fieldTextContext = "CurrentProfileManualConfigWizardPage";

// A new profile connects as a connection made without settings does; the defaults of those
// fields are written there once.
const ConnectionSettings &connectionDefaults();

} // namespace vezed::profiles

// clang-format off
#define VEZED_PROFILE_APPLICATION_GROUP QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Controller Application Settings")
#define VEZED_PROFILE_COMMUNICATION_GROUP QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Controller Communication Settings")
#define VEZED_PROFILE_DISCOVERY_GROUP QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Controller Discovery Settings")
#define VEZED_PROFILE_PROJECT_GROUP QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "User Project Settings")

// Every setting of a connection profile, once, in the order of the profile file and of the
// profile list's roles (a new setting goes last, so older roles keep their numbers). The
// properties, the file, reset(), copies, the list's roles, the connection's and the scan's
// settings and the manual settings page all come from these rows (see VEZED_SETTING_PROPERTY
// for the columns; the last one here is the ConnectionSettings member the setting fills, or
// nullptr). The name is no row: it is the profile's directory. The names are kept:
// docs/kept-texts.md.
#define VEZED_PROFILE_FIELDS(X) \
    X(QString, vxServerHostName, VxServerHostName, vxServerHostNameChanged, connectionDefaults().hostName, SettingKind::Text, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Host Name"), VEZED_PROFILE_COMMUNICATION_GROUP, 4, "hostNameField", &ConnectionSettings::hostName) \
    X(QString, vxServerPortNumber, VxServerPortNumber, vxServerPortNumberChanged, connectionDefaults().portNumber, SettingKind::Port, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "TCP Port"), VEZED_PROFILE_COMMUNICATION_GROUP, 5, "tcpPortField", &ConnectionSettings::portNumber) \
    X(int, vxServerCommunicationInterval, VxServerCommunicationInterval, vxServerCommunicationIntervalChanged, connectionDefaults().communicationIntervalMs, SettingKind::PositiveWholeNumber, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Communication Interval [ms]"), VEZED_PROFILE_COMMUNICATION_GROUP, 7, "communicationIntervalField", &ConnectionSettings::communicationIntervalMs) \
    X(int, vxServerCommunicationTimeout, VxServerCommunicationTimeout, vxServerCommunicationTimeoutChanged, connectionDefaults().communicationTimeoutMs, SettingKind::PositiveWholeNumber, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Communication Timeout [ms]"), VEZED_PROFILE_COMMUNICATION_GROUP, 6, "communicationTimeoutField", &ConnectionSettings::communicationTimeoutMs) \
    X(QString, projectDescFileUrl, ProjectDescFileUrl, projectDescFileUrlChanged, getDefaultDemoProjectDescFileUrl(), SettingKind::Text, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "User Project Description File"), VEZED_PROFILE_PROJECT_GROUP, 15, "projectDescFileField", nullptr) \
    X(QString, selectedProjectName, SelectedProjectName, selectedProjectNameChanged, QString(), SettingKind::Text, Saving::Always, Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "User Project Name"), VEZED_PROFILE_PROJECT_GROUP, 14, "projectNameField", nullptr) \
    X(QString, discoveryQueryPort, DiscoveryQueryPort, discoveryQueryPortChanged, connectionDefaults().discoveryQueryPort, SettingKind::Port, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Query UDP Port"), VEZED_PROFILE_DISCOVERY_GROUP, 11, "queryPortField", &ConnectionSettings::discoveryQueryPort) \
    X(QString, discoveryResponsePort, DiscoveryResponsePort, discoveryResponsePortChanged, connectionDefaults().discoveryResponsePort, SettingKind::Port, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Response UDP Port"), VEZED_PROFILE_DISCOVERY_GROUP, 12, "responsePortField", &ConnectionSettings::discoveryResponsePort) \
    X(int, discoveryCommunicationTimeout, DiscoveryCommunicationTimeout, discoveryCommunicationTimeoutChanged, connectionDefaults().discoveryTimeoutMs, SettingKind::PositiveWholeNumber, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Communication Timeout [ms]"), VEZED_PROFILE_DISCOVERY_GROUP, 13, "discoveryTimeoutField", &ConnectionSettings::discoveryTimeoutMs) \
    X(QString, vxServerAppName, VxServerAppName, vxServerAppNameChanged, connectionDefaults().appName, SettingKind::Text, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Application Name"), VEZED_PROFILE_APPLICATION_GROUP, 1, "appNameField", &ConnectionSettings::appName) \
    X(QString, vxServerAppServiceName, VxServerAppServiceName, vxServerAppServiceNameChanged, connectionDefaults().appServiceName, SettingKind::Text, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Service Name"), VEZED_PROFILE_APPLICATION_GROUP, 2, "serviceNameField", &ConnectionSettings::appServiceName) \
    X(QString, vxServerAppServiceVersion, VxServerAppServiceVersion, vxServerAppServiceVersionChanged, connectionDefaults().appServiceVersion, SettingKind::Text, Saving::Always, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Service Version"), VEZED_PROFILE_APPLICATION_GROUP, 3, "serviceVersionField", &ConnectionSettings::appServiceVersion) \
    /* The credentials belong to the authorization page. */ \
    X(QString, vxServerUserName, VxServerUserName, vxServerUserNameChanged, QString(), SettingKind::Text, Saving::Always, Copied | Listed, nullptr, nullptr, 0, nullptr, &ConnectionSettings::userName) \
    X(QString, vxServerEncryptedPassword, VxServerEncryptedPassword, vxServerPasswordChanged, QString(), SettingKind::Password, Saving::Always, Copied | Listed | Secret, nullptr, nullptr, 0, nullptr, &ConnectionSettings::encryptedPassword) \
    /* The application's discovery identifier comes from discovery only; empty in profiles \
       written before it was kept, which learn it from the configured address. */ \
    X(QString, vxServerAppUid, VxServerAppUid, vxServerAppUidChanged, connectionDefaults().appUid, SettingKind::Text, Saving::WhenChanged, ResetToDefault | Copied | Listed, nullptr, nullptr, 0, nullptr, &ConnectionSettings::appUid) \
    /* The minisign public key (its base64 line) the project's descriptors and packages must \
       be signed with; empty: they are taken unsigned, as before keys were kept. */ \
    X(QString, projectPublisherKey, ProjectPublisherKey, projectPublisherKeyChanged, QString(), SettingKind::PublisherKey, Saving::WhenChanged, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Publisher Key (minisign, optional)"), VEZED_PROFILE_PROJECT_GROUP, 16, "publisherKeyField", nullptr) \
    /* How long an operator's write may wait for the server before it is dropped rather than \
       sent late; 0 keeps it until it is sent. */ \
    X(int, vxServerWriteLimit, VxServerWriteLimit, vxServerWriteLimitChanged, connectionDefaults().writeLimitMs, SettingKind::WholeNumber, Saving::WhenChanged, ResetToDefault | Copied | Listed, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Write Limit [ms] (0: keep until sent)"), VEZED_PROFILE_COMMUNICATION_GROUP, 8, "writeLimitField", &ConnectionSettings::writeLimitMs) \
    /* Each profile's own: copies leave it. */ \
    X(bool, describeAndGetAllVariables, DescribeAndGetAllVariables, describeAndGetAllVariablesChanged, connectionDefaults().describeAndGetAllVariables, SettingKind::Switch, Saving::Always, 0U, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Read all variables"), VEZED_PROFILE_COMMUNICATION_GROUP, 9, "readAllVariablesSwitch", &ConnectionSettings::describeAndGetAllVariables) \
    /* The addresses the connection may follow the server to without asking a person ("host" \
       or "host:port", separated by spaces or commas), such as the other half of a redundant \
       pair. After the discovery time-out on the page, which keeps the table's order among equals. */ \
    X(QString, vxServerFollowableAddresses, VxServerFollowableAddresses, vxServerFollowableAddressesChanged, QString(), SettingKind::OptionalText, Saving::WhenChanged, ResetToDefault | Copied, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Addresses Followed Without Asking (host or host:port, optional)"), VEZED_PROFILE_DISCOVERY_GROUP, 13, "followableAddressesField", &ConnectionSettings::followWithoutAsking) \
    /* A note for the operators of this profile, shown and kept with it. */ \
    X(QString, operatorNote, OperatorNote, operatorNoteChanged, QString(), SettingKind::OptionalText, Saving::WhenChanged, ResetToDefault | Copied, QT_TRANSLATE_NOOP("CurrentProfileManualConfigWizardPage", "Operator Note (optional)"), VEZED_PROFILE_PROJECT_GROUP, 17, "operatorNoteField", nullptr) \
    /* A new setting is a row above this line. */
// clang-format on

namespace vezed::profiles {

// The rows above as a table, in their order.
SettingFields profileFields();

} // namespace vezed::profiles
