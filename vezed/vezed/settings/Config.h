#pragma once

#include "vezed/settings/ConfigFields.h"

#include "common/LogLevel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vezed {

// The application-wide settings, kept in "config.qml": a QML document holding one Config
// object literal, read back by instantiating it, so the constructor sets every default and
// the file carries the values.
class Config : public QObject {
    Q_OBJECT
    QML_ATTACHED(vezed::Config)
    VEZED_CONFIG_FIELDS(VEZED_SETTING_PROPERTY)

public:
    explicit Config(QObject *parent = nullptr);
    ~Config() override;

    // Loads the file at `path`, writing a default one first when there is none, and
    // replacing one that no longer loads. Throws ConfigException when that cannot be done.
    static QSharedPointer<Config> create(const QString &path);

    // Refused (false, nothing written) while the operator at the panel may not save settings,
    // or trust the publisher key the save would bring.
    Q_INVOKABLE bool saveSettings();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void notifyChanges();

    // `Config` in a page: the application's settings (null outside the program).
    static Config *qmlAttachedProperties(QObject *object);

    static QString level2Str(common::LogLevel level);
    static QString sink2Str(common::LogSink sink);

    // The document saveSettings() writes.
    QString toDocument() const;

    // What keeps `text` from being stored in the setting `property` ("" when nothing does).
    Q_INVOKABLE QString problemOf(const QString &property, const QString &text) const;
    // The settings the application settings page shows, grouped as settingsPageGroups says.
    Q_INVOKABLE QVariantList pageGroups() const;

    VEZED_CONFIG_FIELDS(VEZED_SETTING_ACCESSORS)

signals:
    VEZED_CONFIG_FIELDS(VEZED_SETTING_SIGNAL)
    void configChanged(vezed::Config *cfg);

private:
    // The file, whatever the operator may do; the program's own saves.
    bool writeSettings();

    static QString g_path;
    // The language packs' key as the file holds it: a save that brings another trusts it.
    QString m_savedPublisherKey;
    // The settings as last loaded or saved, what the journal compares a save with.
    QVariantMap m_saved;

    VEZED_CONFIG_FIELDS(VEZED_SETTING_MEMBER)
};

} // namespace vezed
