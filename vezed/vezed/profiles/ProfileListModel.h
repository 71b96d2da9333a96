#pragma once

#include "vezed/profiles/ProfileConfig.h"
#include "vezed/support/ObjectListModel.h"

#include <QList>
#include <QSharedPointer>

namespace vezed::profiles {

// The profiles, one per name, sorted by name code unit by code unit (so "Zeta" comes before
// "alpha"), as rows whose roles are the profile's name and server settings, numbered in the
// order of the profile file.
class ProfileListModel : public RecordListModel<ProfileConfig> {
    Q_OBJECT

public:
    enum Role {
        ROLE_NAME = Qt::UserRole + 1,
        ROLE_VXSERVERHOSTNAME,
        ROLE_VXSERVERPORTNUMBER,
        ROLE_VXSERVERCOMMUNICATIONINTERVAL,
        ROLE_VXSERVERCOMMUNICATIONTIMEOUT,
        ROLE_PROJECTDESCFILEURL,
        ROLE_SELECTEDPROJECTNAME,
        ROLE_DISCOVERYQUERYPORT,
        ROLE_DISCOVERYRESPONSEPORT,
        ROLE_DISCOVERYCOMMUNICATIONTIMEOUT,
        ROLE_VXSERVERAPPNAME,
        ROLE_VXSERVERAPPSERVICENAME,
        ROLE_VXSERVERAPPSERVICEVERSION,
        ROLE_VXSERVERUSERNAME,
        ROLE_VXSERVERENCRYPTEDPASSWORD,
        ROLE_VXSERVERAPPUID,
        ROLE_PROJECTPUBLISHERKEY,
        ROLE_VXSERVERWRITELIMIT
    };

    explicit ProfileListModel(QObject *parent = nullptr);
    ~ProfileListModel() override;

    const Records &getProfiles() const { return records(); }
    void clear();
    // Replaces the profile of the same name or inserts `profile` in name order; returns its row.
    int addOrUpdateProfile(const QSharedPointer<ProfileConfig> &profile);
    // Deletes the profile's directory and its row; an unknown name changes nothing.
    void removeProfile(const QString &name);

    // The row of the profile called `name`; -1 when there is none.
    int findRow(const QString &name) const;
};

} // namespace vezed::profiles
