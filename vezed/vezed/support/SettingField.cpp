/*
 * Drives settings objects from a table of SettingField entries. The same table serializes an
 * object to a QML settings document, resets and copies flagged properties, checks text typed for a
 * field by its kind, and groups the visible fields for the settings page. Each function walks the
 * table in order and reaches properties by name through QObject::property and setProperty. The
 * choices for log-level and log-sink fields come from the common library's name lists.
 */
#include "vezed/support/SettingField.h"

#include "vezed/support/QmlText.h"

#include "common/LogLevel.h"
#include "common/utils/Minisign.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace vezed {

namespace {

// Digits only (no sign, point or blank), from `least` to `most`, both included.
bool isWholeNumberIn(const QString &text, qulonglong least, qulonglong most)
{
    // The pattern lets only digit strings through, so signs, points and blanks never reach the
    // conversion; "080" passes and reads as 80.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch()) {
        return false;
    }
    bool fits = false;
    // fits is false when the digits overflow qulonglong, as a 25-digit string does, so such input
    // fails rather than wraps.
    const qulonglong number = text.toULongLong(&fits);
    return fits && number >= least && number <= most;
}

bool isPublisherKey(const QString &text)
{
    // A key pasted from a mail or a web page often brings surrounding blanks along.
    const QByteArray bytes = text.trimmed().toUtf8();
    try {
        common::utils::parseMinisignKey(std::string_view(bytes.constData(), bytes.size()));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString valueText(const QVariant &value)
{
    // Strings are quoted and escaped and bools are spelled out; unsigned values are written as
    // unsigned, so values above the int limit survive, and every other type goes through toInt.
    switch (value.typeId()) {
    case QMetaType::QString:
        return toQmlStringLiteral(value.toString());
    case QMetaType::Bool:
        return QLatin1String(value.toBool() ? "true" : "false");
    case QMetaType::UInt:
        return QString::number(value.toUInt());
    default:
        return QString::number(value.toInt());
    }
}

// The names in the order of their numbers, as the settings file spells them.
template <typename Enum>
QStringList namesOf(int count, const char *(*nameOf)(Enum))
{
    QStringList names;
    // Takes the enum's values to run from 0 to count-1, so a name's list index is its value; e.g.
    // count 3 gives the names of 0, 1 and 2.
    for (int value = 0; value < count; ++value) {
        names.append(QString::fromLatin1(nameOf(static_cast<Enum>(value))));
    }
    return names;
}

QStringList choicesOf(SettingKind kind)
{
    switch (kind) {
    case SettingKind::LogLevelName:
        return namesOf(common::getNumberOfLogLevels(), &common::getLogLevelName);
    case SettingKind::LogSinkName:
        return namesOf(common::getNumberOfLogSinks(), &common::getLogSinkName);
    // Only the two name kinds have choices; every other kind gives the page an empty list.
    default:
        return {};
    }
}

bool isSaved(const QObject &object, const SettingField &field)
{
    switch (field.saving) {
    case Saving::Always:
        return true;
    case Saving::WhenChanged:
        // A WhenChanged field is written only when it differs from its default, so the file keeps
        // only what was changed.
        return object.property(field.property) != field.defaultValue();
    case Saving::Never:
        return false;
    }
    // Reached only for a value outside the enumerators; such a field is written.
    return true;
}

} // namespace

const SettingField *findSetting(SettingFields fields, const QString &property)
{
    const auto found = std::find_if(fields.begin(), fields.end(), [&property](const SettingField &field) {
        return property == QLatin1String(field.property);
    });
    // Points into `fields`, so it lives as long as that table does; the first match wins, and it
    // is null when no property matches.
    return found == fields.end() ? nullptr : &*found;
}

QString settingsDocument(const QObject &object, const char *typeName, SettingFields fields)
{
    QString document;
    QTextStream out(&document);
    // One typeName object, with one "property: value" line per saved field in table order; e.g. a
    // field host holding a gives `  host: "a"`.
    out << "import VeZED\n"
        << "\n"
        << typeName << " {\n";
    for (const SettingField &field : fields) {
        if (isSaved(object, field)) {
            out << "  " << field.property << ": " << valueText(object.property(field.property)) << "\n";
        }
    }
    out << "}\n";
    return document;
}

void resetSettings(QObject &object, SettingFields fields)
{
    for (const SettingField &field : fields) {
        if (field.has(ResetToDefault)) {
            object.setProperty(field.property, field.defaultValue());
        }
    }
}

void copySettings(const QObject &source, QObject &destination, SettingFields fields)
{
    for (const SettingField &field : fields) {
        if (field.has(Copied)) {
            destination.setProperty(field.property, source.property(field.property));
        }
    }
}

QString settingProblem(SettingKind kind, const QString &text, const QString &label)
{
    // Empty text passes only for the kinds listed; every other kind reports the fill-in message
    // before its own check.
    const bool required = kind != SettingKind::OptionalText && kind != SettingKind::PublisherKey &&
                          kind != SettingKind::Switch && kind != SettingKind::Password &&
                          kind != SettingKind::WindowMode;
    if (required && text.isEmpty()) {
        return QCoreApplication::translate("RequiredTextField", "Every field must be filled in.");
    }
    // The int limit is the ceiling for plain whole numbers, so "2147483648" is refused.
    constexpr auto largestInt = static_cast<qulonglong>(std::numeric_limits<int>::max());
    switch (kind) {
    case SettingKind::Port:
        return isWholeNumberIn(text, 1, 65535)
                   ? QString()
                   : QCoreApplication::translate("PortField", "Ports must be numbers from 1 to 65535.");
    case SettingKind::PositiveWholeNumber:
        return isWholeNumberIn(text, 1, largestInt)
                   ? QString()
                   : QCoreApplication::translate("WholeNumberField", "%1 must be a whole number greater than 0.")
                         .arg(label);
    case SettingKind::WholeNumber:
        return isWholeNumberIn(text, 0, largestInt)
                   ? QString()
                   : QCoreApplication::translate("WholeNumberField", "%1 must be a whole number, 0 or more.")
                         .arg(label);
    case SettingKind::DayCount:
        return isWholeNumberIn(text, 1, 36500)
                   ? QString()
                   : QCoreApplication::translate("WholeNumberField", "%1 must be a whole number from 1 to 36500.")
                         .arg(label);
    case SettingKind::PositiveSize:
        // Sizes may go up to quint32's maximum, 4294967295, above the int limit that the counts
        // use.
        return isWholeNumberIn(text, 1, std::numeric_limits<quint32>::max())
                   ? QString()
                   : QCoreApplication::translate("WholeNumberField", "%1 must be a whole number greater than 0.")
                         .arg(label);
    case SettingKind::LogLevelName:
    case SettingKind::LogSinkName:
        // The name must match one of the library's names exactly, case included; a wrong name gets
        // the same message as an empty one.
        return choicesOf(kind).contains(text)
                   ? QString()
                   : QCoreApplication::translate("RequiredTextField", "Every field must be filled in.");
    case SettingKind::PublisherKey:
        // A blank key means no key and passes; otherwise the trimmed text must parse as a minisign
        // key.
        return text.trimmed().isEmpty() || isPublisherKey(text)
                   ? QString()
                   : QCoreApplication::translate(
                         "PublisherKeyField",
                         "The publisher key is not a minisign public key (one base64 line starting with \"RW\").");
    // Text, OptionalText, Switch, Password and WindowMode have no check beyond the required-field
    // one above.
    default:
        return QString();
    }
}

QString settingProblem(SettingFields fields, const char *context, const QString &property, const QString &text)
{
    const SettingField *field = findSetting(fields, property);
    // A property outside the table has no rules, so it is reported as having no problem.
    if (field == nullptr) {
        return QString();
    }
    // The label is translated in the caller's context; a field without one is named by its
    // property.
    const QString label = field->label != nullptr ? QCoreApplication::translate(context, field->label) : property;
    return settingProblem(field->kind, text, label);
}

QVariantList settingsPageGroups(SettingFields fields, const char *context)
{
    std::vector<const SettingField *> shown;
    for (const SettingField &field : fields) {
        if (field.controlName != nullptr && !field.has(Secret)) {
            shown.push_back(&field);
        }
    }
    // stable_sort keeps table order among fields of equal pageOrder, so ties are laid out as
    // declared.
    std::stable_sort(shown.begin(), shown.end(), [](const SettingField *left, const SettingField *right) {
        return left->pageOrder < right->pageOrder;
    });

    QVariantList groups;
    const char *currentGroup = nullptr;
    QVariantList groupFields;
    // Flushes the collected fields under the current title; before the first field currentGroup is
    // null, so no untitled group is emitted.
    const auto closeGroup = [&] {
        if (currentGroup != nullptr) {
            groups.append(
                QVariantMap{{"title", QCoreApplication::translate(context, currentGroup)}, {"fields", groupFields}});
        }
        groupFields.clear();
    };
    for (const SettingField *field : shown) {
        // A new group starts whenever the title differs from the one before it, so a group's
        // fields must be adjacent after sorting; group titles A, B, A give three groups.
        if (currentGroup == nullptr || std::strcmp(currentGroup, field->group) != 0) {
            closeGroup();
            currentGroup = field->group;
        }
        groupFields.append(QVariantMap{
            {"property", QString::fromLatin1(field->property)},
            {"kind", QString::fromLatin1(settingKindName(field->kind))},
            {"label", field->label != nullptr ? QCoreApplication::translate(context, field->label) : QString()},
            {"controlName", QString::fromLatin1(field->controlName)},
            {"choices", choicesOf(field->kind)}});
    }
    // Flushes the last group; with no shown fields currentGroup stays null and the list is empty.
    closeGroup();
    return groups;
}

const char *settingKindName(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Text:
        return "text";
    case SettingKind::OptionalText:
        return "optionalText";
    case SettingKind::Port:
        return "port";
    case SettingKind::PositiveWholeNumber:
        return "positiveWholeNumber";
    case SettingKind::WholeNumber:
        return "wholeNumber";
    case SettingKind::DayCount:
        return "dayCount";
    case SettingKind::PositiveSize:
        return "positiveSize";
    case SettingKind::Switch:
        return "switch";
    case SettingKind::Password:
        return "password";
    case SettingKind::PublisherKey:
        return "publisherKey";
    case SettingKind::LogLevelName:
        return "logLevelName";
    case SettingKind::LogSinkName:
        return "logSinkName";
    case SettingKind::WindowMode:
        return "windowMode";
    }
    // Reached only for a value outside the enumerators.
    return "text";
}

} // namespace vezed
