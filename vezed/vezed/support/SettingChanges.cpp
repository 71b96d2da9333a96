/*
 * Compares a settings object's properties with a snapshot taken at the last save, and journals
 * each difference. It also journals a key-trust record when a new publisher key arrives.
 * savedSettings() takes the snapshot and settingChanges() diffs it against the object.
 * journalSettingsSave() sends one record per change through journalOperatorAction().
 */
#include "vezed/support/SettingChanges.h"

#include "vezed/support/OperatorAction.h"

#include "common/utils/Minisign.h"

#include <optional>

namespace vezed {

QVariantMap savedSettings(const QObject &object, SettingFields fields)
{
    QVariantMap saved;
    for (const SettingField &field : fields) {
        saved.insert(QString::fromLatin1(field.property), object.property(field.property));
    }
    return saved;
}

QList<JournalRecordFields> settingChanges(const QVariantMap &saved, const QObject &object, SettingFields fields)
{
    QList<JournalRecordFields> changes;
    for (const SettingField &field : fields) {
        const QString name = QString::fromLatin1(field.property);
        const QVariant now = object.property(field.property);
        // Never saved: what it held before is its default.
        const QVariant before = saved.contains(name) ? saved.value(name) : field.defaultValue();
        // Compared as QVariants, so a save that changes nothing journals nothing.
        if (before == now) {
            continue;
        }
        // Either the Secret flag or the Password kind hides both values: the record holds only the
        // field's name and "changed".
        if (field.has(Secret) || field.kind == SettingKind::Password) {
            changes.append({{QStringLiteral("field"), name}, {QStringLiteral("secret"), QStringLiteral("changed")}});
        } else {
            changes.append({{QStringLiteral("field"), name},
                            {QStringLiteral("old"), before.toString()},
                            {QStringLiteral("new"), now.toString()}});
        }
    }
    return changes;
}

namespace {

QString fingerprintOf(const QString &keyText)
{
    const QByteArray bytes = keyText.trimmed().toUtf8();
    try {
        return QString::fromStdString(common::utils::minisignKeyFingerprint(
            common::utils::parseMinisignKey(std::string_view(bytes.constData(), bytes.size())).publicKey));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

void journalSettingsSave(const QString &kind, const JournalRecordFields &about, const QVariantMap &saved,
                         const QObject &object, SettingFields fields, const QString &publisherKey,
                         const QString &savedPublisherKey)
{
    for (const JournalRecordFields &change : settingChanges(saved, object, fields)) {
        // Each change is its own record with `about` in front of its fields; no continuation is
        // passed, so nothing runs once it is written.
        journalOperatorAction(kind, about + change);
    }
    if (documentSaveAction(publisherKey, savedPublisherKey) == OperatorAction::TrustKey) {
        journalOperatorAction(QStringLiteral("key-trusted"),
                              about +
                                  JournalRecordFields{{QStringLiteral("fingerprint"), fingerprintOf(publisherKey)}});
    }
}

} // namespace vezed
