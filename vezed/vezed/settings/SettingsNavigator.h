#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vezed {

// clang-format off
// The pages of the settings wizard, once: the constant holding the page's address, the
// navigator's property naming it (its getter is get<Suffix>), and the page's file.
#define VEZED_SETTINGS_PAGES(X) \
    X(VEZED_CURRENT_PROFILE_AUTHORIZATION_FORM, currentProfileAuthorizationPage, CurrentProfileAuthorizationPage, "CurrentProfileAuthorizationWizardPage.qml") \
    X(VEZED_CURRENT_PROFILE_AUTO_CONFIG_FORM, currentProfileAutoConfigPage, CurrentProfileAutoConfigPage, "CurrentProfileAutoConfigWizardPage.qml") \
    X(VEZED_CURRENT_PROFILE_MANUAL_CONFIG_FORM, currentProfileManualConfigPage, CurrentProfileManualConfigPage, "CurrentProfileManualConfigWizardPage.qml") \
    X(VEZED_USER_PROJECT_UPDATE_FORM, currentProfileProjectUpdatePage, CurrentProfileProjectUpdatePage, "CurrentProfileProjectUpdateWizardPage.qml") \
    X(VEZED_CURRENT_PROFILE_SUMMARY_FORM, currentProfileSummaryPage, CurrentProfileSummaryPage, "CurrentProfileSummaryWizardPage.qml") \
    X(VEZED_LANGUAGE_SETTINGS_FORM, languageSettingsPage, LanguageSettingsPage, "LanguageSettingsWizardPage.qml") \
    X(VEZED_PROFILES_MANAGEMENT_FORM, profilesManagementPage, ProfilesManagementPage, "ProfilesManagementWizardPage.qml") \
    X(VEZED_APPLICATION_SETTINGS_FORM, applicationSettingsPage, ApplicationSettingsPage, "AppSettingsWizardPage.qml") \
    /* A new page is a row above this line. */
#define VEZED_SETTINGS_PAGE_ADDRESS(constant, property, Suffix, file) \
    inline constexpr const char *constant = "qrc:///VeZED/" file;
#define VEZED_SETTINGS_PAGE_PROPERTY(constant, property, Suffix, file) Q_PROPERTY(QUrl property READ get##Suffix CONSTANT)
#define VEZED_SETTINGS_PAGE_GETTER(constant, property, Suffix, file) \
    static QUrl get##Suffix() { return QUrl(QString::fromLatin1(constant)); }
#define VEZED_SETTINGS_PAGE_LISTED(constant, ...) constant,
// clang-format on

VEZED_SETTINGS_PAGES(VEZED_SETTINGS_PAGE_ADDRESS)

// Names the pages of the settings wizard and carries the two flags its pages exchange.
class SettingsNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(vezed::SettingsNavigator)
    Q_PROPERTY(bool autoStartDownloadingProject READ getAutoStartDownloadingProject WRITE setAutoStartDownloadingProject
                   NOTIFY autoStartDownloadingProjectChanged)
    Q_PROPERTY(bool userProjectWasLoaded READ getUserProjectWasLoaded WRITE setUserProjectWasLoaded NOTIFY
                   userProjectWasLoadedChanged)
    VEZED_SETTINGS_PAGES(VEZED_SETTINGS_PAGE_PROPERTY)

public:
    explicit SettingsNavigator(QObject *parent = nullptr);

    bool getAutoStartDownloadingProject() const { return m_autoStartDownloadingProject; }
    bool getUserProjectWasLoaded() const { return m_userProjectWasLoaded; }
    void setAutoStartDownloadingProject(bool value);
    void setUserProjectWasLoaded(bool value);

    VEZED_SETTINGS_PAGES(VEZED_SETTINGS_PAGE_GETTER)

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
