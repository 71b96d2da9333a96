#pragma once

#include "vezed/support/SettingField.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace vezed {

// The fields of a journal record, in order: (name, value).
using JournalRecordFields = QList<QPair<QString, QString>>;

// Every field of the table as `object` holds it now: what was saved, to compare the next save
// with.
QVariantMap savedSettings(const QObject &object, SettingFields fields);

// One record's fields for each setting of `object` that differs from `saved`: "field", "old"
// and "new". A secret setting (a password, a digest) is named, its values never.
QList<JournalRecordFields> settingChanges(const QVariantMap &saved, const QObject &object, SettingFields fields);

// Journals a save of `object` before it is written: one `kind` record ("settings-changed",
// "profile-changed") for each setting that differs from `saved`, each led by `about`, and
// "key-trusted" with the fingerprint when `publisherKey` is a key `savedPublisherKey` is not.
// Nothing is kept where there are no operators.
void journalSettingsSave(const QString &kind, const JournalRecordFields &about, const QVariantMap &saved,
                         const QObject &object, SettingFields fields, const QString &publisherKey,
                         const QString &savedPublisherKey);

} // namespace vezed
