#pragma once

#include <QVariant>

#include <array>

namespace vezed::profiles {

// What a setting holds, which also says how the manual settings page takes and checks it:
// text that must not be empty, a port (1 to 65535), a whole number of at least 1 or at
// least 0 (both at most the largest int), a switch, a password (never shown again), or a
// minisign public key that may stay empty, or text that may stay empty.
enum class FieldKind { Text, Port, PositiveWholeNumber, WholeNumber, Switch, Password, PublisherKey, OptionalText };

// One setting of a connection profile: the ProfileConfig property that holds it, the value
// reset() puts back (none for the settings a reset leaves as they are), and how the manual
// settings page shows it. `label` and `group` are source texts translated in the page's
// context; a setting without a label is not on that page (it is set elsewhere), and
// `pagePosition` orders those that are.
struct ProfileField {
    const char *property;
    QVariant (*defaultValue)() = nullptr;
    FieldKind kind = FieldKind::Text;
    const char *label = nullptr;
    const char *group = nullptr;
    int pagePosition = 0;
    // The objectName of the field's control, by which tests and the demo find it.
    const char *controlName = nullptr;
};

// The translation context of the labels and group titles: the manual settings page's, where
// they were first written and translated (the table marks them for lupdate in it).
inline constexpr const char *fieldTextContext = "CurrentProfileManualConfigWizardPage";

// The server and project settings in the order the profile file and the profile list show
// them; the profile file, reset(), copies, the list's roles and the manual settings page all
// read them from here. A copy of a profile carries these and its name.
const std::array<ProfileField, 17> &serverFields();

// The choice to describe and read every variable of the server: stored in the file after the
// server settings, but each profile's own; copies leave it and the list does not show it.
const ProfileField &variablesChoiceField();

// The addresses the connection may follow the server to without asking a person ("host" or
// "host:port", separated by spaces or commas), such as the other half of a redundant pair.
// Written after the variables choice and only when not empty, so the builds before it still
// read the file; copies carry it, the list does not show it.
const ProfileField &followableAddressesField();

// The name QML uses for a kind ("text", "port", ...).
const char *kindName(FieldKind kind);

} // namespace vezed::profiles
