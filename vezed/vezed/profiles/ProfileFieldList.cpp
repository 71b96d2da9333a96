/*
 * Answers the manual settings page from the profileFields() table: the groups to lay out, what is
 * wrong with a value, and what is wrong with a profile name.
 */
#include "vezed/profiles/ProfileFieldList.h"

#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfileFields.h"

#include <QCoreApplication>

namespace vezed::profiles {

QVariantList ProfileFieldList::manualPageGroups() const
{
    return settingsPageGroups(profileFields(), fieldTextContext);
}

QString ProfileFieldList::problemOf(const QString &property, const QString &text) const
{
    return settingProblem(profileFields(), fieldTextContext, property, text);
}

QString ProfileFieldList::nameProblem(ProfileConfig *profile, const QString &name) const
{
    if (name.isEmpty()) {
        return QCoreApplication::translate("SettingsWizardPageBase", "The profile needs a name.");
    }
    if (!ProfileConfig::isUsableName(name)) {
        return QCoreApplication::translate("SettingsWizardPageBase",
                                           "The profile name cannot be used as a folder name.");
    }
    // getUniqueName returns the name itself only when no directory holds it, so any other answer
    // means it is taken; the profile's own current name is skipped, so saving again under it is no
    // clash.
    if (profile != nullptr && name != profile->getName() && profile->getUniqueName(name) != name) {
        return QCoreApplication::translate("SettingsWizardPageBase", "Another profile already has this name.");
    }
    return QString();
}

} // namespace vezed::profiles
