#include "vezed/profiles/ProfileListModel.h"

#include "vezed/profiles/ProfileFields.h"

#include "common/Log.h"

#include <QQmlEngine>

#include <algorithm>
#include <vector>

namespace vezed::profiles {

namespace {

#define VEZED_LISTED_ROW(Type, property, Suffix, notify, defaultValue, kind, saving, roles, ...)                       \
    +(((roles)&Listed) != 0U ? 1 : 0)
static_assert(ProfileListModel::ROLE_VXSERVERWRITELIMIT - ProfileListModel::ROLE_NAME ==
                  0 VEZED_PROFILE_FIELDS(VEZED_LISTED_ROW),
              "a role for the name and one for each listed setting");
#undef VEZED_LISTED_ROW

// The name, then the listed settings in file order; the roles are named as the properties.
std::vector<ObjectListModel::Role> roleTable()
{
    std::vector<ObjectListModel::Role> table{{ProfileListModel::ROLE_NAME, "name"}};
    for (const SettingField &field : profileFields()) {
        if (field.has(Listed)) {
            table.push_back({static_cast<int>(ProfileListModel::ROLE_NAME + table.size()), field.property});
        }
    }
    return table;
}

// QString's operator< compares UTF-16 code units, case-sensitively.
bool nameLess(const QSharedPointer<ProfileConfig> &left, const QSharedPointer<ProfileConfig> &right)
{
    return left->getName() < right->getName();
}

} // namespace

ProfileListModel::ProfileListModel(QObject *parent) : RecordListModel(roleTable(), parent)
{
    common::Log(common::LogLevel::Debug) << "ProfileListModel::ProfileListModel()";
}

ProfileListModel::~ProfileListModel()
{
    common::Log(common::LogLevel::Debug) << "ProfileListModel::~ProfileListModel()";
}

void ProfileListModel::clear()
{
    replaceAll({});
}

int ProfileListModel::findRow(const QString &name) const
{
    const auto found = std::find_if(records().cbegin(), records().cend(),
                                    [&name](const QSharedPointer<ProfileConfig> &p) { return p->getName() == name; });
    return found == records().cend() ? -1 : static_cast<int>(found - records().cbegin());
}

int ProfileListModel::addOrUpdateProfile(const QSharedPointer<ProfileConfig> &profile)
{
    if (profile.isNull()) {
        return -1;
    }
    // Pages read profiles through this list; the engine must never take them over.
    QQmlEngine::setObjectOwnership(profile.data(), QQmlEngine::CppOwnership);

    const int existing = findRow(profile->getName());
    if (existing >= 0) {
        replaceRecord(existing, profile);
        return existing;
    }
    // The sorted position is where the new row is announced, so it is found before the
    // insertion rather than by sorting afterwards.
    const auto position = std::upper_bound(records().cbegin(), records().cend(), profile, nameLess);
    const int row = static_cast<int>(position - records().cbegin());
    insertRecords(row, {profile});
    return row;
}

void ProfileListModel::removeProfile(const QString &name)
{
    const int row = findRow(name);
    if (row < 0) {
        return;
    }
    records().at(row)->removeProfileFromDisk();
    removeRecord(row);
}

} // namespace vezed::profiles
