/*
 * Holds two flags that the settings wizard pages share and recognises the wizard's page addresses,
 * both generated from the VEZED_SETTINGS_PAGES rows.
 */
#include "vezed/settings/SettingsNavigator.h"

#include "vezed/support/ApplicationContext.h"
#include "vezed/support/NotifyingSetter.h"

#include "common/Log.h"

namespace vezed {

SettingsNavigator::SettingsNavigator(QObject *parent) : QObject(parent) {}

void SettingsNavigator::setAutoStartDownloadingProject(bool value)
{
    // Logged on every call, including calls that change nothing.
    common::Log(common::LogLevel::Debug) << "Autostart download: " << (value ? 1 : 0);
    // An unchanged value emits nothing, so a binding that writes back the same value does not
    // start a loop.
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
    for (const char *page : {VEZED_SETTINGS_PAGES(VEZED_SETTINGS_PAGE_LISTED)}) {
        if (url == QUrl(QString::fromLatin1(page))) {
            return true;
        }
    }
    return false;
}

VEZED_NOTIFYING_SETTER(SettingsNavigator, setUserProjectWasLoaded, m_userProjectWasLoaded, userProjectWasLoadedChanged,
                       bool)

} // namespace vezed
