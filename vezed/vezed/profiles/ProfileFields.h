#pragma once

#include <QVariant>

#include <array>

namespace vezed::profiles {

// One setting of a connection profile: the ProfileConfig property that holds it, and the
// value reset() puts back (none for the settings a reset leaves as they are).
struct ProfileField {
    const char *property;
    QVariant (*defaultValue)() = nullptr;
};

// The server and project settings in the order the profile file and the profile list show
// them. A copy of a profile carries these and its name.
const std::array<ProfileField, 17> &serverFields();

// The choice to describe and read every variable of the server: stored in the file after the
// server settings, but each profile's own; copies leave it and the list does not show it.
const ProfileField &variablesChoiceField();

} // namespace vezed::profiles
