#pragma once

#include "common/LogLevel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vezed {

inline constexpr const char *VEZED_DEFAULT_CURRENT_PROFILE_NAME = "";
// A project is QML pages, images and translations: a GiB leaves room for any real one.
inline constexpr uint VEZED_DEFAULT_MAX_UNPACKED_PACKAGE_MIB = 1024;

// The application-wide settings, kept in "config.qml": a QML document holding one Config
// object literal, read back by instantiating it, so the constructor sets every default and
// the file carries the values.
class Config : public QObject {
    Q_OBJECT
    QML_ATTACHED(Config)
    Q_PROPERTY(QString logLevel READ getLogLevel WRITE setLogLevel NOTIFY logLevelChanged)
    Q_PROPERTY(QString logSink READ getLogSink WRITE setLogSink NOTIFY logSinkChanged)
    Q_PROPERTY(QString logParam READ getLogParam WRITE setLogParam NOTIFY logParamChanged)
    Q_PROPERTY(uint wndWidth READ getWndWidth WRITE setWndWidth NOTIFY wndWidthChanged)
    Q_PROPERTY(uint wndHeight READ getWndHeight WRITE setWndHeight NOTIFY wndHeightChanged)
    Q_PROPERTY(bool wndFullScreen READ getWndFullScreen WRITE setWndFullScreen NOTIFY wndFullScreenChanged)
    Q_PROPERTY(QString currentProfileName READ getCurrentProfileName WRITE setCurrentProfileName NOTIFY
                   currentProfileNameChanged)
    Q_PROPERTY(QString languagesPackageRemoteUrl READ getLanguagesPackageRemoteUrl WRITE setLanguagesPackageRemoteUrl
                   NOTIFY languagesPackageRemoteUrlChanged)
    Q_PROPERTY(QString currentLanguage READ getCurrentLanguage WRITE setCurrentLanguage NOTIFY currentLanguageChanged)
    // The minisign public key (its base64 line) language packs must be signed with; empty:
    // packs are taken unsigned, as before keys were kept.
    Q_PROPERTY(QString languagesPackagePublisherKey READ getLanguagesPackagePublisherKey WRITE
                   setLanguagesPackagePublisherKey NOTIFY languagesPackagePublisherKeyChanged)
    // The most one project package may unpack to, in MiB (the free space beside the project,
    // less a margin, bounds it further). A package beyond is refused as it unpacks.
    Q_PROPERTY(uint maxUnpackedPackageMiB READ getMaxUnpackedPackageMiB WRITE setMaxUnpackedPackageMiB NOTIFY
                   maxUnpackedPackageMiBChanged)

public:
    explicit Config(QObject *parent = nullptr);
    ~Config() override;

    // Loads the file at `path`, writing a default one first when there is none, and
    // replacing one that no longer loads. Throws ConfigException when that cannot be done.
    static QSharedPointer<Config> create(const QString &path);

    Q_INVOKABLE bool saveSettings();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void notifyChanges();

    // `Config` in a page: the application's settings (null outside the program).
    static Config *qmlAttachedProperties(QObject *object);

    static QString level2Str(common::LogLevel level);
    static QString sink2Str(common::LogSink sink);

    // The document saveSettings() writes.
    QString toDocument() const;

    QString getLogLevel() const { return m_logLevel; }
    QString getLogSink() const { return m_logSink; }
    QString getLogParam() const { return m_logParam; }
    uint getWndWidth() const { return m_wndWidth; }
    uint getWndHeight() const { return m_wndHeight; }
    bool getWndFullScreen() const { return m_wndFullScreen; }
    QString getCurrentProfileName() const { return m_currentProfileName; }
    QString getLanguagesPackageRemoteUrl() const { return m_languagesPackageRemoteUrl; }
    QString getCurrentLanguage() const { return m_currentLanguage; }
    QString getLanguagesPackagePublisherKey() const { return m_languagesPackagePublisherKey; }
    uint getMaxUnpackedPackageMiB() const { return m_maxUnpackedPackageMiB; }

    void setLogLevel(const QString &value);
    void setLogSink(const QString &value);
    void setLogParam(const QString &value);
    void setWndWidth(uint value);
    void setWndHeight(uint value);
    void setWndFullScreen(bool value);
    void setCurrentProfileName(const QString &value);
    void setLanguagesPackageRemoteUrl(const QString &value);
    void setCurrentLanguage(const QString &value);
    void setLanguagesPackagePublisherKey(const QString &value);
    void setMaxUnpackedPackageMiB(uint value);

signals:
    void logLevelChanged(QString logLevel);
    void logSinkChanged(QString logSink);
    void logParamChanged(QString logParam);
    void wndWidthChanged(uint wndWidth);
    void wndHeightChanged(uint wndHeight);
    void wndFullScreenChanged(bool wndFullScreen);
    void currentProfileNameChanged(QString currentProfileName);
    void languagesPackageRemoteUrlChanged(QString languagesPackageRemoteUrl);
    void currentLanguageChanged(QString currentLanguage);
    void languagesPackagePublisherKeyChanged(QString languagesPackagePublisherKey);
    void maxUnpackedPackageMiBChanged(uint maxUnpackedPackageMiB);
    void configChanged(vezed::Config *cfg);

private:
    static QString g_path;

    QString m_logLevel;
    QString m_logSink;
    QString m_logParam;
    uint m_wndWidth = 0;
    uint m_wndHeight = 0;
    bool m_wndFullScreen = false;
    QString m_currentProfileName;
    QString m_languagesPackageRemoteUrl;
    QString m_currentLanguage;
    QString m_languagesPackagePublisherKey;
    uint m_maxUnpackedPackageMiB = VEZED_DEFAULT_MAX_UNPACKED_PACKAGE_MIB;
};

} // namespace vezed
