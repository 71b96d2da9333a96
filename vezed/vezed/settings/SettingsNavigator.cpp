#include "vezed/settings/SettingsNavigator.h"

#include "vezed/support/ApplicationContext.h"
#include "vezed/support/NotifyingSetter.h"

#include "common/Log.h"

namespace vezed {

SettingsNavigator::SettingsNavigator(QObject *parent) : QObject(parent) {}

void SettingsNavigator::setAutoStartDownloadingProject(bool value)
{
    common::Log(common::LogLevel::Debug) << "Autostart download: " << (value ? 1 : 0);
    if (m_autoStartDownloadingProject == value) {
        return;
    }
    m_autoStartDownloadingProject = value;
    emit autoStartDownloadingProjectChanged(value);
}

SettingsNavigator *SettingsNavigator::qmlAttachedProperties(QObject *)
{
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr ? context->getSettingsNavigator().data() : nullptr;
}

bool SettingsNavigator::isSettingsPage(const QUrl &url)
{
    for (const char *page :
         {VEZED_CURRENT_PROFILE_AUTHORIZATION_FORM, VEZED_CURRENT_PROFILE_AUTO_CONFIG_FORM,
          VEZED_CURRENT_PROFILE_MANUAL_CONFIG_FORM, VEZED_USER_PROJECT_UPDATE_FORM, VEZED_CURRENT_PROFILE_SUMMARY_FORM,
          VEZED_LANGUAGE_SETTINGS_FORM, VEZED_PROFILES_MANAGEMENT_FORM, VEZED_APPLICATION_SETTINGS_FORM}) {
        if (url == QUrl(QString::fromLatin1(page))) {
            return true;
        }
    }
    return false;
}

VEZED_NOTIFYING_SETTER(SettingsNavigator, setUserProjectWasLoaded, m_userProjectWasLoaded, userProjectWasLoadedChanged,
                       bool)

} // namespace vezed
