#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <string>

namespace vezed {

class DownloadManager;

// One published version of a user project, as a project descriptor lists it. The record can
// watch its descriptor and report through theNewestVersion when a newer version appears.
class UserProjectInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QString comment READ getComment CONSTANT)
    Q_PROPERTY(QString url READ getUrl CONSTANT)
    Q_PROPERTY(QString version READ getVersion CONSTANT)
    Q_PROPERTY(QString author READ getAuthor CONSTANT)
    Q_PROPERTY(QString creationDT READ getCreationDT CONSTANT)
    Q_PROPERTY(QString descFileUrl READ getDescFileUrl CONSTANT)
    // The package's SHA-256 (lowercase hex) its descriptor entry names; empty without one.
    Q_PROPERTY(QString sha256 READ getSha256 CONSTANT)
    Q_PROPERTY(
        QString theNewestVersion READ getTheNewestVersion WRITE setTheNewestVersion NOTIFY theNewestVersionChanged)

public:
    static constexpr int VERSION_CHECK_INTERVAL_MS = 60000;
    static constexpr int VERSION_CHECK_TIMEOUT_S = 5;

    explicit UserProjectInfo(QObject *parent = nullptr);
    UserProjectInfo(QString name, QString url, QString version, QString author, QString creationDT, QString descFileUrl,
                    QString comment, QObject *parent = nullptr);
    ~UserProjectInfo() override;

    QString getName() const { return m_name; }
    QString getUrl() const { return m_url; }
    QString getVersion() const { return m_version; }
    QString getTheNewestVersion() const { return m_theNewestVersion; }
    QString getAuthor() const { return m_author; }
    QString getCreationDT() const { return m_creationDT; }
    QString getDescFileUrl() const { return m_descFileUrl; }
    QString getComment() const { return m_comment; }
    QString getSha256() const { return m_sha256; }
    // Set once, by the descriptor's reader, before the record is handed out.
    void setSha256(const QString &sha256) { m_sha256 = sha256; }

    void setTheNewestVersion(const QString &v);

    // Fetches the descriptor a minute after the start and a minute after every finished
    // fetch, until stopped or destroyed, comparing the newest version of this project name.
    // `publisherKey`: the profile's; where set, only a descriptor it signed counts.
    void runVersionChecker(const std::string &language, const QString &publisherKey = QString());
    void stopVersionChecker();

    // The package address identifies a published project; names and texts may differ.
    bool operator==(const UserProjectInfo &other) const { return m_url == other.m_url; }
    bool operator!=(const UserProjectInfo &other) const { return !(*this == other); }

signals:
    void theNewestVersionChanged(QString v);

private:
    void setUpTimer();
    void onVersionCheckTimeout();
    void onDescriptorReceived(const QByteArray &data, const std::string &language);

    QString m_name;
    QString m_url;
    QString m_version;
    QString m_theNewestVersion;
    QString m_author;
    QString m_creationDT;
    QString m_descFileUrl;
    QString m_comment;
    QString m_sha256;
    // A child, so it moves along when the record changes threads.
    QTimer m_versionCheckTimer{this};
    QSharedPointer<DownloadManager> m_versionCheckDownloader;
};

} // namespace vezed
