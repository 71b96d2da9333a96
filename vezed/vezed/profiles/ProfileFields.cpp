/*
 * Holds two shared statics: a default ConnectionSettings whose members seed the table's defaults,
 * and the table itself, built once from VEZED_PROFILE_FIELDS.
 */
#include "vezed/profiles/ProfileFields.h"

#include "vezed/projects/RemoteLocations.h"

#include <QtGlobal>

#include <array>

namespace vezed::profiles {

const ConnectionSettings &connectionDefaults()
{
    static const ConnectionSettings defaults;
    return defaults;
}

SettingFields profileFields()
{
    static const SettingField fields[] = {VEZED_PROFILE_FIELDS(VEZED_SETTING_ROW)};
    return fields;
}

} // namespace vezed::profiles
