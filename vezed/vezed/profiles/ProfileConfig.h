#pragma once

#include "vezed/connection/ConnectionSettings.h"
#include "vezed/projects/UserProjectInfo.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace vezed::profiles {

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
    QML_ATTACHED(ProfileConfig)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(
        QString vxServerHostName READ getVxServerHostName WRITE setVxServerHostName NOTIFY vxServerHostNameChanged)
    Q_PROPERTY(QString vxServerPortNumber READ getVxServerPortNumber WRITE setVxServerPortNumber NOTIFY
                   vxServerPortNumberChanged)
    Q_PROPERTY(int vxServerCommunicationInterval READ getVxServerCommunicationInterval WRITE
                   setVxServerCommunicationInterval NOTIFY vxServerCommunicationIntervalChanged)
    Q_PROPERTY(int vxServerCommunicationTimeout READ getVxServerCommunicationTimeout WRITE
                   setVxServerCommunicationTimeout NOTIFY vxServerCommunicationTimeoutChanged)
    Q_PROPERTY(QString projectDescFileUrl READ getProjectDescFileUrl WRITE setProjectDescFileUrl NOTIFY
                   projectDescFileUrlChanged)
    Q_PROPERTY(QString selectedProjectName READ getSelectedProjectName WRITE setSelectedProjectName NOTIFY
                   selectedProjectNameChanged)
    Q_PROPERTY(QString discoveryQueryPort READ getDiscoveryQueryPort WRITE setDiscoveryQueryPort NOTIFY
                   discoveryQueryPortChanged)
    Q_PROPERTY(QString discoveryResponsePort READ getDiscoveryResponsePort WRITE setDiscoveryResponsePort NOTIFY
                   discoveryResponsePortChanged)
    Q_PROPERTY(int discoveryCommunicationTimeout READ getDiscoveryCommunicationTimeout WRITE
                   setDiscoveryCommunicationTimeout NOTIFY discoveryCommunicationTimeoutChanged)
    Q_PROPERTY(QString vxServerAppName READ getVxServerAppName WRITE setVxServerAppName NOTIFY vxServerAppNameChanged)
    Q_PROPERTY(QString vxServerAppServiceName READ getVxServerAppServiceName WRITE setVxServerAppServiceName NOTIFY
                   vxServerAppServiceNameChanged)
    Q_PROPERTY(QString vxServerAppServiceVersion READ getVxServerAppServiceVersion WRITE setVxServerAppServiceVersion
                   NOTIFY vxServerAppServiceVersionChanged)
    Q_PROPERTY(
        QString vxServerUserName READ getVxServerUserName WRITE setVxServerUserName NOTIFY vxServerUserNameChanged)
    Q_PROPERTY(QString vxServerEncryptedPassword READ getVxServerEncryptedPassword WRITE setVxServerEncryptedPassword
                   NOTIFY vxServerPasswordChanged)
    // The discovery identifier of the application the profile was made for; empty in profiles
    // written before it was kept, which learn it from the configured address.
    Q_PROPERTY(QString vxServerAppUid READ getVxServerAppUid WRITE setVxServerAppUid NOTIFY vxServerAppUidChanged)
    // The minisign public key (its base64 line) the project's descriptors and packages must be
    // signed with; empty: they are taken unsigned, as before keys were kept.
    // Milliseconds an operator's value may wait for the server; 0 keeps it until sent.
    Q_PROPERTY(
        int vxServerWriteLimit READ getVxServerWriteLimit WRITE setVxServerWriteLimit NOTIFY vxServerWriteLimitChanged)
    Q_PROPERTY(QString projectPublisherKey READ getProjectPublisherKey WRITE setProjectPublisherKey NOTIFY
                   projectPublisherKeyChanged)
    // Where the server may be followed without asking a person (followableAddressesField).
    Q_PROPERTY(QString vxServerFollowableAddresses READ getVxServerFollowableAddresses WRITE
                   setVxServerFollowableAddresses NOTIFY vxServerFollowableAddressesChanged)
    Q_PROPERTY(QString projectDescFileLocalPath READ getProjectDescFileLocalPath NOTIFY projectDescFileLocalPathChanged)
    Q_PROPERTY(QString projectLocalDir READ getProjectLocalDir NOTIFY projectLocalDirChanged)
    Q_PROPERTY(bool gotMainProjectFile READ getGotMainProjectFile NOTIFY gotMainProjectFileChanged)
    Q_PROPERTY(bool describeAndGetAllVariables READ getDescribeAndGetAllVariables WRITE setDescribeAndGetAllVariables
                   NOTIFY describeAndGetAllVariablesChanged)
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
    QString getVxServerHostName() const { return m_vxServerHostName; }
    QString getVxServerPortNumber() const { return m_vxServerPortNumber; }
    int getVxServerCommunicationInterval() const { return m_vxServerCommunicationInterval; }
    int getVxServerCommunicationTimeout() const { return m_vxServerCommunicationTimeout; }
    QString getProjectDescFileUrl() const { return m_projectDescFileUrl; }
    QString getSelectedProjectName() const { return m_selectedProjectName; }
    QString getDiscoveryQueryPort() const { return m_discoveryQueryPort; }
    QString getDiscoveryResponsePort() const { return m_discoveryResponsePort; }
    int getDiscoveryCommunicationTimeout() const { return m_discoveryCommunicationTimeout; }
    QString getVxServerAppName() const { return m_vxServerAppName; }
    QString getVxServerAppServiceName() const { return m_vxServerAppServiceName; }
    QString getVxServerAppServiceVersion() const { return m_vxServerAppServiceVersion; }
    QString getVxServerUserName() const { return m_vxServerUserName; }
    QString getVxServerEncryptedPassword() const { return m_vxServerEncryptedPassword; }
    QString getVxServerAppUid() const { return m_vxServerAppUid; }
    QString getProjectPublisherKey() const { return m_projectPublisherKey; }
    int getVxServerWriteLimit() const { return m_vxServerWriteLimit; }
    QString getVxServerFollowableAddresses() const { return m_vxServerFollowableAddresses; }
    bool getGotMainProjectFile() const { return m_gotMainProjectFile; }
    bool getDescribeAndGetAllVariables() const { return m_describeAndGetAllVariables; }

    void setName(const QString &value);
    void setVxServerHostName(const QString &value);
    void setVxServerPortNumber(const QString &value);
    void setVxServerCommunicationInterval(int value);
    void setVxServerCommunicationTimeout(int value);
    void setProjectDescFileUrl(const QString &value);
    void setSelectedProjectName(const QString &value);
    void setDiscoveryQueryPort(const QString &value);
    void setDiscoveryResponsePort(const QString &value);
    void setDiscoveryCommunicationTimeout(int value);
    void setVxServerAppName(const QString &value);
    void setVxServerAppServiceName(const QString &value);
    void setVxServerAppServiceVersion(const QString &value);
    void setVxServerUserName(const QString &value);
    void setVxServerEncryptedPassword(const QString &value);
    void setVxServerAppUid(const QString &value);
    void setProjectPublisherKey(const QString &value);
    void setVxServerWriteLimit(int value);
    void setVxServerFollowableAddresses(const QString &value);
    void setDescribeAndGetAllVariables(bool value);

signals:
    void nameChanged(QString name);
    void vxServerHostNameChanged(QString vxServerHostName);
    void vxServerPortNumberChanged(QString vxServerPortNumber);
    void vxServerCommunicationIntervalChanged(int vxServerCommunicationInterval);
    void vxServerCommunicationTimeoutChanged(int vxServerCommunicationTimeout);
    void projectDescFileUrlChanged(QString projectDescFileUrl);
    void selectedProjectNameChanged(QString selectedProjectName);
    void discoveryQueryPortChanged(QString discoveryQueryPort);
    void discoveryResponsePortChanged(QString discoveryResponsePort);
    void discoveryCommunicationTimeoutChanged(int discoveryCommunicationTimeout);
    void vxServerAppNameChanged(QString vxServerAppName);
    void vxServerAppServiceNameChanged(QString vxServerAppServiceName);
    void vxServerAppServiceVersionChanged(QString vxServerAppServiceVersion);
    void vxServerUserNameChanged(QString vxServerUserName);
    void vxServerPasswordChanged(QString vxServerEncryptedPassword);
    void vxServerAppUidChanged(QString vxServerAppUid);
    void projectPublisherKeyChanged(QString projectPublisherKey);
    void vxServerWriteLimitChanged(int vxServerWriteLimit);
    void vxServerFollowableAddressesChanged(QString vxServerFollowableAddresses);
    void projectDescFileLocalPathChanged(QString projectDescFileLocalPath);
    void projectLocalDirChanged(QString projectLocalDir);
    void gotMainProjectFileChanged(bool gotMainProjectFile);
    void describeAndGetAllVariablesChanged(bool describeAndGetAllVariables);
    void userProjectInfoChanged(::vezed::UserProjectInfo *projectInfo);
    void configChanged(vezed::profiles::ProfileConfig *cfg);

private:
    QString m_name;
    QString m_vxServerHostName;
    QString m_vxServerPortNumber;
    int m_vxServerCommunicationInterval = 0;
    int m_vxServerCommunicationTimeout = 0;
    QString m_projectDescFileUrl;
    QString m_selectedProjectName;
    QString m_discoveryQueryPort;
    QString m_discoveryResponsePort;
    int m_discoveryCommunicationTimeout = 0;
    QString m_vxServerAppName;
    QString m_vxServerAppServiceName;
    QString m_vxServerAppServiceVersion;
    QString m_vxServerUserName;
    QString m_vxServerEncryptedPassword;
    QString m_vxServerAppUid;
    QString m_projectPublisherKey;
    int m_vxServerWriteLimit = 0;
    QString m_vxServerFollowableAddresses;
    bool m_gotMainProjectFile = false;
    bool m_describeAndGetAllVariables = true;
    QSharedPointer<UserProjectInfo> m_projectInfo;
};

} // namespace vezed::profiles
