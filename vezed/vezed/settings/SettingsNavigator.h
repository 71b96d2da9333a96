#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vezed {

inline constexpr const char *VEZED_CURRENT_PROFILE_AUTHORIZATION_FORM =
    "qrc:///VeZED/CurrentProfileAuthorizationWizardPage.qml";
inline constexpr const char *VEZED_CURRENT_PROFILE_AUTO_CONFIG_FORM = "qrc:///VeZED/CurrentProfileAutoConfigWizardPage.qml";
inline constexpr const char *VEZED_CURRENT_PROFILE_MANUAL_CONFIG_FORM =
    "qrc:///VeZED/CurrentProfileManualConfigWizardPage.qml";
inline constexpr const char *VEZED_USER_PROJECT_UPDATE_FORM = "qrc:///VeZED/CurrentProfileProjectUpdateWizardPage.qml";
inline constexpr const char *VEZED_CURRENT_PROFILE_SUMMARY_FORM = "qrc:///VeZED/CurrentProfileSummaryWizardPage.qml";
inline constexpr const char *VEZED_LANGUAGE_SETTINGS_FORM = "qrc:///VeZED/LanguageSettingsWizardPage.qml";
inline constexpr const char *VEZED_PROFILES_MANAGEMENT_FORM = "qrc:///VeZED/ProfilesManagementWizardPage.qml";
inline constexpr const char *VEZED_APPLICATION_SETTINGS_FORM = "qrc:///VeZED/AppSettingsWizardPage.qml";

// Names the pages of the settings wizard and carries the two flags its pages exchange.
class SettingsNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(SettingsNavigator)
    Q_PROPERTY(bool autoStartDownloadingProject READ getAutoStartDownloadingProject WRITE
                   setAutoStartDownloadingProject NOTIFY autoStartDownloadingProjectChanged)
    Q_PROPERTY(bool userProjectWasLoaded READ getUserProjectWasLoaded WRITE setUserProjectWasLoaded NOTIFY
                   userProjectWasLoadedChanged)
    Q_PROPERTY(QUrl currentProfileAuthorizationPage READ getCurrentProfileAuthorizationPage CONSTANT)
    Q_PROPERTY(QUrl currentProfileAutoConfigPage READ getCurrentProfileAutoConfigPage CONSTANT)
    Q_PROPERTY(QUrl currentProfileManualConfigPage READ getCurrentProfileManualConfigPage CONSTANT)
    Q_PROPERTY(QUrl currentProfileProjectUpdatePage READ getCurrentProfileProjectUpdatePage CONSTANT)
    Q_PROPERTY(QUrl currentProfileSummaryPage READ getCurrentProfileSummaryPage CONSTANT)
    Q_PROPERTY(QUrl languageSettingsPage READ getLanguageSettingsPage CONSTANT)
    Q_PROPERTY(QUrl profilesManagementPage READ getProfilesManagementPage CONSTANT)
    Q_PROPERTY(QUrl applicationSettingsPage READ getApplicationSettingsPage CONSTANT)

public:
    explicit SettingsNavigator(QObject *parent = nullptr);

    bool getAutoStartDownloadingProject() const { return m_autoStartDownloadingProject; }
    bool getUserProjectWasLoaded() const { return m_userProjectWasLoaded; }
    void setAutoStartDownloadingProject(bool value);
    void setUserProjectWasLoaded(bool value);

    static QUrl getCurrentProfileAuthorizationPage() { return QUrl(VEZED_CURRENT_PROFILE_AUTHORIZATION_FORM); }
    static QUrl getCurrentProfileAutoConfigPage() { return QUrl(VEZED_CURRENT_PROFILE_AUTO_CONFIG_FORM); }
    static QUrl getCurrentProfileManualConfigPage() { return QUrl(VEZED_CURRENT_PROFILE_MANUAL_CONFIG_FORM); }
    static QUrl getCurrentProfileProjectUpdatePage() { return QUrl(VEZED_USER_PROJECT_UPDATE_FORM); }
    static QUrl getCurrentProfileSummaryPage() { return QUrl(VEZED_CURRENT_PROFILE_SUMMARY_FORM); }
    static QUrl getLanguageSettingsPage() { return QUrl(VEZED_LANGUAGE_SETTINGS_FORM); }
    static QUrl getProfilesManagementPage() { return QUrl(VEZED_PROFILES_MANAGEMENT_FORM); }
    static QUrl getApplicationSettingsPage() { return QUrl(VEZED_APPLICATION_SETTINGS_FORM); }

    Q_INVOKABLE static bool isSettingsPage(const QUrl &url);

    // `SettingsNavigator` in a page: the application's navigator (null outside the program).
    static SettingsNavigator *qmlAttachedProperties(QObject *object);

signals:
    void autoStartDownloadingProjectChanged(bool autoStartDownloadingProject);
    void userProjectWasLoadedChanged(bool userProjectWasLoaded);

private:
    bool m_autoStartDownloadingProject = false;
    bool m_userProjectWasLoaded = false;
};

} // namespace vezed
