#pragma once

#include "vezed/support/SettingField.h"

namespace vezed {

// The translation context of the labels and group titles: the application settings page's.
inline constexpr const char *configTextContext = "AppSettingsWizardPage";

// A project is QML pages, images and translations: a GiB leaves room for any real one.
inline constexpr uint VEZED_DEFAULT_MAX_UNPACKED_PACKAGE_MIB = 1024;
inline constexpr const char *VEZED_DEFAULT_CURRENT_PROFILE_NAME = "";
// An unattended panel with operators goes back to Viewer after this many minutes.
inline constexpr uint VEZED_DEFAULT_OPERATOR_IDLE_MINUTES = 5;
// The operator journal keeps a year of days, and at most this much of them.
inline constexpr uint VEZED_DEFAULT_JOURNAL_RETENTION_DAYS = 365;
inline constexpr uint VEZED_DEFAULT_JOURNAL_MAX_MIB = 512;

} // namespace vezed

// clang-format off
#define VEZED_CONFIG_DISPLAY_GROUP QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Display Parameters")
#define VEZED_CONFIG_LOG_GROUP QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Log Parameters")
#define VEZED_CONFIG_PACKAGES_GROUP QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Project Packages")
#define VEZED_CONFIG_LOCK_GROUP QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Panel Lock")

// Every application setting, once, in the order of the settings file (columns: see
// VEZED_SETTING_PROPERTY). The properties, the file, reset() and the checks of the
// application settings page come from these rows. The names are kept: docs/kept-texts.md.
#define VEZED_CONFIG_FIELDS(X) \
    X(QString, logLevel, LogLevel, logLevelChanged, Config::level2Str(common::LogLevel::Info), SettingKind::LogLevelName, Saving::Always, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Level"), VEZED_CONFIG_LOG_GROUP, 4, "logLevelCombo") \
    X(QString, logSink, LogSink, logSinkChanged, Config::sink2Str(common::LogSink::None), SettingKind::LogSinkName, Saving::Always, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Sink"), VEZED_CONFIG_LOG_GROUP, 5, "logSinkCombo") \
    X(QString, logParam, LogParam, logParamChanged, QString(), SettingKind::OptionalText, Saving::Always, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "File"), VEZED_CONFIG_LOG_GROUP, 6, "logFileField") \
    X(uint, wndWidth, WndWidth, wndWidthChanged, 800U, SettingKind::PositiveSize, Saving::Always, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Window Width"), VEZED_CONFIG_DISPLAY_GROUP, 2, "windowWidthField") \
    X(uint, wndHeight, WndHeight, wndHeightChanged, 600U, SettingKind::PositiveSize, Saving::Always, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Window Height"), VEZED_CONFIG_DISPLAY_GROUP, 3, "windowHeightField") \
    /* Full screen is never locked on this platform. */ \
    X(bool, wndFullScreen, WndFullScreen, wndFullScreenChanged, false, SettingKind::WindowMode, Saving::Always, ResetToDefault, nullptr, VEZED_CONFIG_DISPLAY_GROUP, 1, "displayCombo") \
    X(QString, currentProfileName, CurrentProfileName, currentProfileNameChanged, QString::fromUtf8(VEZED_DEFAULT_CURRENT_PROFILE_NAME), SettingKind::Text, Saving::Always, ResetToDefault, nullptr, nullptr, 0, nullptr) \
    X(QString, languagesPackageRemoteUrl, LanguagesPackageRemoteUrl, languagesPackageRemoteUrlChanged, getDefaultLangPackageFileUrl(), SettingKind::Text, Saving::Always, ResetToDefault, nullptr, nullptr, 0, nullptr) \
    X(QString, currentLanguage, CurrentLanguage, currentLanguageChanged, QString(), SettingKind::Text, Saving::Always, ResetToDefault, nullptr, nullptr, 0, nullptr) \
    /* The minisign public key (its base64 line) language packs must be signed with; empty: \
       packs are taken unsigned, as before keys were kept. Set on the language page. */ \
    X(QString, languagesPackagePublisherKey, LanguagesPackagePublisherKey, languagesPackagePublisherKeyChanged, QString(), SettingKind::PublisherKey, Saving::WhenChanged, ResetToDefault, nullptr, nullptr, 0, nullptr) \
    /* The most one project package may unpack to, in MiB (the free space beside the project, \
       less a margin, bounds it further). A package beyond is refused as it unpacks. */ \
    X(uint, maxUnpackedPackageMiB, MaxUnpackedPackageMiB, maxUnpackedPackageMiBChanged, VEZED_DEFAULT_MAX_UNPACKED_PACKAGE_MIB, SettingKind::PositiveWholeNumber, Saving::WhenChanged, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Largest unpacked project (MiB)"), VEZED_CONFIG_PACKAGES_GROUP, 7, "unpackLimitField") \
    /* Minutes without a touch after which a panel with operators counts down and goes back \
       to Viewer; 0: never. Set with the operators. */ \
    X(uint, operatorIdleMinutes, OperatorIdleMinutes, operatorIdleMinutesChanged, VEZED_DEFAULT_OPERATOR_IDLE_MINUTES, SettingKind::WholeNumber, Saving::WhenChanged, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Lock after idle minutes (0 = never)"), VEZED_CONFIG_LOCK_GROUP, 8, "idleMinutesField") \
    /* Whole days the operator journal keeps; older day files go. */ \
    X(uint, journalRetentionDays, JournalRetentionDays, journalRetentionDaysChanged, VEZED_DEFAULT_JOURNAL_RETENTION_DAYS, SettingKind::DayCount, Saving::WhenChanged, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Keep the operator journal (days)"), VEZED_CONFIG_LOCK_GROUP, 9, "journalDaysField") \
    /* The most the operator journal's files take together, in MiB; the oldest day goes first. */ \
    X(uint, journalMaxMiB, JournalMaxMiB, journalMaxMiBChanged, VEZED_DEFAULT_JOURNAL_MAX_MIB, SettingKind::PositiveWholeNumber, Saving::WhenChanged, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Largest operator journal (MiB)"), VEZED_CONFIG_LOCK_GROUP, 10, "journalSizeField") \
    /* Whether operators' writes go on while the journal cannot be written (they do) or are \
       refused until it can. */ \
    X(bool, writesOnJournalFailure, WritesOnJournalFailure, writesOnJournalFailureChanged, true, SettingKind::Switch, Saving::WhenChanged, ResetToDefault, QT_TRANSLATE_NOOP("AppSettingsWizardPage", "Writes go on while the journal fails"), VEZED_CONFIG_LOCK_GROUP, 11, "journalFailureWritesSwitch") \
    /* A new setting is a row above this line. */
// clang-format on

namespace vezed {

// The rows above as a table, in their order.
SettingFields configFields();

} // namespace vezed
