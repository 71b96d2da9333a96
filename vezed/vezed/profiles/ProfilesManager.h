#pragma once

#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfileListModel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace vezed::profiles {

// Every profile found on disk when it is created, and the one the settings wizard edits
// (the selected profile). The list follows the disk only at creation; afterwards it changes
// through the operations below while the wizard saves profiles itself.
class ProfilesManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(vezed::profiles::ProfileConfig *selectedProfile READ getSelectedProfilePtr NOTIFY selectedProfileChanged)
    // The model object never changes; the notify signal exists so that pages may name
    // onProfilesChanged, and is never emitted.
    Q_PROPERTY(vezed::profiles::ProfileListModel *profiles READ getProfiles NOTIFY profilesChanged)

public:
    explicit ProfilesManager(QObject *parent = nullptr);
    ~ProfilesManager() override;

    // A row outside the list clears the selection.
    Q_INVOKABLE void selectProfile(int idx);
    // An unknown name leaves the selection as it is and announces nothing.
    void selectProfile(const QString &name);
    // Adds a copy of `p`, replacing a profile of the same name; the selection stays.
    Q_INVOKABLE void addProfile(const vezed::profiles::ProfileConfig *p);
    Q_INVOKABLE void addAndSelectNewProfile();
    // Deletes the profile's directory as well.
    Q_INVOKABLE void removeProfile(const QString &n);

    QSharedPointer<ProfileConfig> tryGetProfileConfig(const QString &name) const;
    QSharedPointer<ProfileConfig> getSelectedProfile() const { return m_selectedProfile; }
    ProfileListModel *getProfiles() { return &m_profiles; }

signals:
    void selectedProfileChanged(const vezed::profiles::ProfileConfig *profile);
    void profileIdxChanged(int idx);
    void profilesChanged(const vezed::profiles::ProfileListModel *profiles);

private slots:
    void onSelectedProfileUpdated(vezed::profiles::ProfileConfig *cfg);

private:
    ProfileConfig *getSelectedProfilePtr() const { return m_selectedProfile.data(); }
    void loadProfilesFromDisk();

    QSharedPointer<ProfileConfig> m_selectedProfile;
    ProfileListModel m_profiles;
};

} // namespace vezed::profiles
