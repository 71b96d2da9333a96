/*
 * Builds the profile list once, from the subdirectories of the profiles directory, and keeps one
 * selected profile that is announced again whenever it reports a configuration change. Each
 * subdirectory name is loaded as a profile, and a load that throws is logged and skipped, so one
 * bad folder does not stop the rest. The selection is a shared pointer into the list's own records
 * and holds a single connection to that profile's configChanged. Additions go through the list's
 * addOrUpdateProfile, which keeps name order and lets a same-named profile replace the older one.
 */
#include "vezed/profiles/ProfilesManager.h"

#include "vezed/support/DocumentEngine.h"
#include "vezed/support/OperatorAction.h"
#include "vezed/support/Paths.h"

#include "common/Log.h"

#include <QDir>

#include <exception>

namespace vezed::profiles {

ProfilesManager::ProfilesManager(QObject *parent) : QObject(parent), m_profiles(this)
{
    common::Log(common::LogLevel::Debug) << "ProfilesManager::ProfilesManager()";
    loadProfilesFromDisk();
}

ProfilesManager::~ProfilesManager()
{
    common::Log(common::LogLevel::Debug) << "ProfilesManager::~ProfilesManager()";
}

void ProfilesManager::loadProfilesFromDisk()
{
    const QString directory = getProfilesDirectoryPath();
    // Hidden entries are left out unless asked for; a missing directory lists nothing.
    const QStringList names = QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // One DocumentEngine is shared by every load in the loop.
    DocumentEngine engine;
    for (const QString &name : names) {
        try {
            // A profile whose name repeats replaces the earlier row rather than adding a second
            // one.
            m_profiles.addOrUpdateProfile(ProfileConfig::load(name, engine.get()));
        } catch (const std::exception &e) {
            common::Log(common::LogLevel::Warning)
                << "unable to load profile configuration file in directory: " << directory.toStdString()
                << ", problem: " << e.what();
        } catch (...) {
            common::Log(common::LogLevel::Warning)
                << "unable to load profile configuration file in directory: " << directory.toStdString()
                << ", unknown problem";
        }
    }
}

void ProfilesManager::selectProfile(int idx)
{
    // The old profile is disconnected first so that a profile no longer selected stops
    // re-announcing the selection.
    if (m_selectedProfile) {
        disconnect(m_selectedProfile.data(), &ProfileConfig::configChanged, this,
                   &ProfilesManager::onSelectedProfileUpdated);
    }
    // For example, idx -1 clears the selection and still emits both signals, the second carrying
    // -1.
    if (idx >= 0 && idx < m_profiles.rowCount()) {
        m_selectedProfile = m_profiles.getProfiles().at(idx);
        connect(m_selectedProfile.data(), &ProfileConfig::configChanged, this,
                &ProfilesManager::onSelectedProfileUpdated);
    } else {
        m_selectedProfile.reset();
    }
    emit selectedProfileChanged(m_selectedProfile.data());
    emit profileIdxChanged(idx);
}

void ProfilesManager::selectProfile(const QString &name)
{
    const int row = m_profiles.findRow(name);
    if (row >= 0) {
        selectProfile(row);
    }
}

void ProfilesManager::addProfile(const ProfileConfig *p)
{
    if (p == nullptr) {
        return;
    }
    m_profiles.addOrUpdateProfile(p->clone());
}

void ProfilesManager::addAndSelectNewProfile()
{
    // The returned row is the new profile's sorted position, or the row of an existing profile
    // with the same name, which is replaced and then selected.
    selectProfile(m_profiles.addOrUpdateProfile(QSharedPointer<ProfileConfig>::create()));
}

void ProfilesManager::removeProfile(const QString &n)
{
    // A profile removed is a profile changed for good.
    if (!operatorActionRefusal(OperatorAction::SaveSettings).isEmpty()) {
        return;
    }
    m_profiles.removeProfile(n);
}

QSharedPointer<ProfileConfig> ProfilesManager::tryGetProfileConfig(const QString &name) const
{
    const int row = m_profiles.findRow(name);
    // An unknown name gives a null pointer.
    return row >= 0 ? m_profiles.getProfiles().at(row) : QSharedPointer<ProfileConfig>();
}

void ProfilesManager::onSelectedProfileUpdated(ProfileConfig *)
{
    // The same pointer is emitted again so that bindings on selectedProfile read its changed
    // properties.
    emit selectedProfileChanged(m_selectedProfile.data());
}

} // namespace vezed::profiles
