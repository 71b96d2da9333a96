#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <span>

class QObject;

namespace vezed {

// How a setting is typed in, and so what is checked before it is stored: text that must not be
// empty or may stay empty, a port (1 to 65535), a whole number of at least 1 or 0 (at most the
// largest int), a size of at least 1 (at most the largest unsigned 32-bit number), a switch, a
// password (never shown again), a minisign public key that may stay empty, the name of a log
// level or of a log sink (the page offers them), or the window's mode (a switch the page shows
// as a choice of normal window and full screen).
enum class SettingKind {
    Text,
    OptionalText,
    Port,
    PositiveWholeNumber,
    WholeNumber,
    // 1 to 36500: a count of days up to a century.
    DayCount,
    PositiveSize,
    Switch,
    Password,
    PublisherKey,
    LogLevelName,
    LogSinkName,
    WindowMode
};

// When a setting reaches its document: every time (the settings the older builds know), only
// when it differs from its default (those added since, so a file this build writes with their
// defaults still loads in the build before), or never.
enum class Saving { Always, WhenChanged, Never };

// What else a setting takes part in.
enum SettingRole : unsigned {
    // reset() puts the default back; the others keep their value.
    ResetToDefault = 1U << 0U,
    // A copy of the document carries it.
    Copied = 1U << 1U,
    // The profile list shows it as a role.
    Listed = 1U << 2U,
    // Never shown again once stored, and never written to a log.
    Secret = 1U << 3U,
};

// One setting of a document, as a table row expands it (ProfileFields.h, ConfigFields.h): the
// property that holds it, its default, its kind, how it is saved, what else it takes part in,
// and how a settings page shows it. `label` and `group` are source texts translated in the
// table's context; a setting without a label is set elsewhere, and `pageOrder` orders those
// on the page.
struct SettingField {
    const char *property;
    QVariant (*defaultValue)();
    SettingKind kind;
    Saving saving;
    unsigned roles;
    const char *label;
    const char *group;
    int pageOrder;
    // The objectName of the field's control, by which tests and the demo find it.
    const char *controlName;

    bool has(SettingRole role) const { return (roles & role) != 0U; }
};

using SettingFields = std::span<const SettingField>;

// The row of `property`; null when the table has none.
const SettingField *findSetting(SettingFields fields, const QString &property);

// The QML document of `object`: "import VeZED", `typeName` and the saved fields in table order.
QString settingsDocument(const QObject &object, const char *typeName, SettingFields fields);
// Puts the default back into every field that a reset touches, in table order.
void resetSettings(QObject &object, SettingFields fields);
// Copies every field a copy carries, each announced only when it changes.
void copySettings(const QObject &source, QObject &destination, SettingFields fields);

// What keeps `text` from being stored in a field of `kind` ("" when nothing does); `label` is
// the field's translated label, which some messages name.
QString settingProblem(SettingKind kind, const QString &text, const QString &label);
// The same for the field `property` of the table; "" for a property it does not have.
QString settingProblem(SettingFields fields, const char *context, const QString &property, const QString &text);

// The fields of a settings page in page order, grouped: each group a map {"title", "fields"},
// each field a map {"property", "kind", "label", "controlName", "choices"} (the words a field
// of a named kind may hold, else empty); titles and labels translated in `context` when asked.
// A field with a control name is on the page; it may have no label.
QVariantList settingsPageGroups(SettingFields fields, const char *context);

// The name QML uses for a kind ("text", "port", ...).
const char *settingKindName(SettingKind kind);

} // namespace vezed

// clang-format off
// The parts of a class a table row declares. A row is
//   X(Type, property, Suffix, notifySignal, defaultValue, kind, saving, roles, label, group, pageOrder, controlName)
// where Suffix names the getter (getSuffix) and the setter (setSuffix); a table may add columns
// of its own after these.
#define VEZED_SETTING_PROPERTY(Type, property, Suffix, notify, ...)                                                    \
    Q_PROPERTY(Type property READ get##Suffix WRITE set##Suffix NOTIFY notify)
#define VEZED_SETTING_ACCESSORS(Type, property, Suffix, notify, ...)                                                   \
    Type get##Suffix() const                                                                                           \
    {                                                                                                                  \
        return m_##property;                                                                                           \
    }                                                                                                                  \
    void set##Suffix(const Type &value);
#define VEZED_SETTING_SIGNAL(Type, property, Suffix, notify, ...) void notify(Type property);
#define VEZED_SETTING_MEMBER(Type, property, ...) Type m_##property{};
#define VEZED_SETTING_SETTER(Class, Type, property, Suffix, notify, ...)                                               \
    VEZED_NOTIFYING_SETTER(Class, set##Suffix, m_##property, notify, const Type &)
#define VEZED_SETTING_ROW(Type, property, Suffix, notify, defaultValue, kind, saving, roles, label, group, pageOrder,  \
                          controlName, ...)                                                                            \
    {#property, [] { return QVariant::fromValue<Type>(defaultValue); }, kind, saving, roles, label, group, pageOrder,   \
     controlName},
// clang-format on
