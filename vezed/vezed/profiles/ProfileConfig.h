#pragma once

#include "vezed/connection/ConnectionSettings.h"
#include "vezed/profiles/ProfileFields.h"
#include "vezed/projects/UserProjectInfo.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace vezed::profiles {

// Kept as written: docs/kept-texts.md.
inline constexpr const char *VEZED_PROFILE_CONFIG_FILE_NAME = "profcfg.qml";
inline constexpr const char *VEZED_PROJECT_DESCRIPTOR_LOCAL_FILE_NAME = "projdesc.xml";
inline constexpr const char *VEZED_PROJECT_QML_SUBDIR = "qml";
inline constexpr const char *VEZED_MAIN_PROJECT_FILE_NAME = "main.qml";
inline constexpr const char *VEZED_GLOBAL_DATA_PROJECT_FILE_NAME = "global.qml";

// One connection profile, kept as "profcfg.qml" (a QML document holding one ProfileConfig
// object literal) in a directory of its own named after the profile. The constructor sets the
// defaults, so a file carries the values; the name is never in the file, it is the directory.
class ProfileConfig : public QObject {
    Q_OBJECT
    QML_ATTACHED(vezed::profiles::ProfileConfig)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    VEZED_PROFILE_FIELDS(VEZED_SETTING_PROPERTY)
    Q_PROPERTY(QString projectDescFileLocalPath READ getProjectDescFileLocalPath NOTIFY projectDescFileLocalPathChanged)
    Q_PROPERTY(QString projectLocalDir READ getProjectLocalDir NOTIFY projectLocalDirChanged)
    Q_PROPERTY(bool gotMainProjectFile READ getGotMainProjectFile NOTIFY gotMainProjectFileChanged)
    Q_PROPERTY(::vezed::UserProjectInfo *projectInfo READ getProjectInfo NOTIFY userProjectInfoChanged)

public:
    explicit ProfileConfig(QObject *parent = nullptr);
    ~ProfileConfig() override;

    // `ProfileConfig` in a page: the profile whose project is loaded (null when none).
    static ProfileConfig *qmlAttachedProperties(QObject *object);

    // Reads the profile called `name` from its directory; throws ProfileConfigException when
    // the file is missing, is no file or does not load.
    static QSharedPointer<ProfileConfig> load(const QString &name);
    // The same with the caller's engine, for reading many profiles with one.
    static QSharedPointer<ProfileConfig> load(const QString &name, QQmlEngine &engine);
    // Every value of `source` into `destination`, each announced only when it changes.
    static void copyProfile(const ProfileConfig &source, ProfileConfig &destination);
    QSharedPointer<ProfileConfig> clone() const;

    Q_INVOKABLE bool makeUniqueName(const QString &baseName);
    // Refused (false, nothing written) while the operator at the panel may not save settings,
    // or trust the publisher key the save would bring.
    Q_INVOKABLE bool save(const QString &name);
    Q_INVOKABLE void reset();
    // Stores the scrambled digest of `password`; the password itself is kept nowhere.
    Q_INVOKABLE void setVxServerPassword(const QString &password);
    Q_INVOKABLE void notifyChanges();
    // The first of "base", "base 1", "base 2", ... (or "1", "2", ... for an empty base) that
    // names no existing profile directory; null when there is none or the base cannot be a
    // directory name.
    Q_INVOKABLE QString getUniqueName(const QString &baseName) const;
    Q_INVOKABLE bool reload();
    Q_INVOKABLE bool checkIfMainProjectFileExists();
    Q_INVOKABLE QUrl getMainProjectFileUrl() const;

    bool removeProfileFromDisk();

    // Picks the newest version of the selected project from the downloaded descriptor; a
    // descriptor that cannot be read leaves projectInfo as it was.
    void generateUserProjectInfo(const QString &language);
    QSharedPointer<UserProjectInfo> getUserProjectInfo() const { return m_projectInfo; }
    UserProjectInfo *getProjectInfo() const { return m_projectInfo.data(); }

    // A name can only be stored as one directory right inside the profiles directory.
    static bool isUsableName(const QString &name);

    // Paths of the profile's files; null when the name is empty or not usable.
    static QString getProfileDirPath(const QString &name);
    QString getProfileDirPath() const;
    static QString getProfileFilePath(const QString &name);
    QString getProjectDescFileLocalPath() const;
    QString getProjectLocalDir() const;
    QString getProjectLanguageDir() const;
    QString getMainProjectFilePath() const;
    QString getGlobalDataProjectFilePath() const;
    QUrl getGlobalDataProjectFileUrl() const;

    // The document save() writes.
    QString toDocument() const;

    // What a connection to this profile's server is made with.
    ConnectionSettings connectionSettings() const;

    QString getName() const { return m_name; }
    bool getGotMainProjectFile() const { return m_gotMainProjectFile; }

    void setName(const QString &value);
    VEZED_PROFILE_FIELDS(VEZED_SETTING_ACCESSORS)

signals:
    void nameChanged(QString name);
    VEZED_PROFILE_FIELDS(VEZED_SETTING_SIGNAL)
    void projectDescFileLocalPathChanged(QString projectDescFileLocalPath);
    void projectLocalDirChanged(QString projectLocalDir);
    void gotMainProjectFileChanged(bool gotMainProjectFile);
    void userProjectInfoChanged(::vezed::UserProjectInfo *projectInfo);
    void configChanged(vezed::profiles::ProfileConfig *cfg);

private:
    QString m_name;
    VEZED_PROFILE_FIELDS(VEZED_SETTING_MEMBER)
    bool m_gotMainProjectFile = false;
    QSharedPointer<UserProjectInfo> m_projectInfo;
    // The project key as the profile's file holds it: a save that brings another trusts it.
    QString m_savedPublisherKey;
    // The fields as last loaded or saved, what the journal compares a save with.
    QVariantMap m_saved;
};

} // namespace vezed::profiles
