#include "vezed/settings/Config.h"

#include "vezed/projects/RemoteLocations.h"
#include "vezed/support/ApplicationContext.h"
#include "vezed/support/DocumentEngine.h"
#include "vezed/support/Exceptions.h"
#include "vezed/support/NotifyingSetter.h"
#include "vezed/support/QmlText.h"

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTextStream>
#include <QUrl>

#include <memory>

namespace vezed {

QString Config::g_path;

namespace {

QString directoryOf(const QString &absolutePath)
{
    return QFileInfo(absolutePath).absolutePath();
}

// Null when the document does not load.
Config *instantiate(const QString &absolutePath)
{
    DocumentEngine engine;
    return instantiateQmlObject<Config>(engine.get(), absolutePath);
}

} // namespace

Config::Config(QObject *parent) : QObject(parent)
{
    common::Log(common::LogLevel::Debug) << "Config::Config()";
    reset();
}

Config::~Config()
{
    common::Log(common::LogLevel::Debug) << "Config::~Config()";
}

QSharedPointer<Config> Config::create(const QString &path)
{
    bool createdHere = false;
    for (;;) {
        g_path = QFileInfo(path).absoluteFilePath();
        const QString directory = directoryOf(g_path);
        const QFileInfo file(g_path);
        if (!file.exists()) {
            Config defaults;
            if (!defaults.saveSettings()) {
                COMMON_THROW(ConfigException, directory.toStdString(), " - unable to create file");
            }
            createdHere = true;
        } else if (!file.isFile()) {
            COMMON_THROW(ConfigException, directory.toStdString(), " is not regular file");
        }

        if (Config *config = instantiate(g_path)) {
            return QSharedPointer<Config>(config);
        }
        // A file that does not load is replaced by the defaults, once. One that cannot even
        // be deleted would otherwise be retried for ever.
        if (createdHere || !QFile::remove(g_path)) {
            COMMON_THROW(ConfigException, directory.toStdString(), " - unable to create file");
        }
    }
}

QString Config::toDocument() const
{
    QString document;
    QTextStream out(&document);
    out << "import VeZED\n"
        << "\n"
        << "Config {\n"
        << "  logLevel: " << toQmlStringLiteral(m_logLevel) << "\n"
        << "  logSink: " << toQmlStringLiteral(m_logSink) << "\n"
        << "  logParam: " << toQmlStringLiteral(m_logParam) << "\n"
        << "  wndWidth: " << m_wndWidth << "\n"
        << "  wndHeight: " << m_wndHeight << "\n"
        << "  wndFullScreen: " << (m_wndFullScreen ? "true" : "false") << "\n"
        << "  currentProfileName: " << toQmlStringLiteral(m_currentProfileName) << "\n"
        << "  languagesPackageRemoteUrl: " << toQmlStringLiteral(m_languagesPackageRemoteUrl) << "\n"
        << "  currentLanguage: " << toQmlStringLiteral(m_currentLanguage) << "\n"
        << "  languagesPackagePublisherKey: " << toQmlStringLiteral(m_languagesPackagePublisherKey) << "\n";
    // Only when set: a file that names it does not load in a build that does not know it.
    if (m_maxUnpackedPackageMiB != VEZED_DEFAULT_MAX_UNPACKED_PACKAGE_MIB) {
        out << "  maxUnpackedPackageMiB: " << m_maxUnpackedPackageMiB << "\n";
    }
    out << "}\n";
    return document;
}

bool Config::saveSettings()
{
    if (!writeQmlSettingsFile(g_path, toDocument())) {
        return false;
    }
    emit configChanged(this);
    return true;
}

void Config::reset()
{
    setLogLevel(level2Str(common::LogLevel::Info));
    setLogSink(sink2Str(common::LogSink::None));
    setLogParam(QString());
    setWndWidth(800);
    setWndHeight(600);
    setWndFullScreen(false); // full screen is never locked on this platform
    setCurrentProfileName(QString::fromUtf8(VEZED_DEFAULT_CURRENT_PROFILE_NAME));
    setLanguagesPackageRemoteUrl(getDefaultLangPackageFileUrl());
    setCurrentLanguage(QString());
    setLanguagesPackagePublisherKey(QString());
    setMaxUnpackedPackageMiB(VEZED_DEFAULT_MAX_UNPACKED_PACKAGE_MIB);
    emit configChanged(this);
}

void Config::notifyChanges()
{
    emit configChanged(this);
}

Config *Config::qmlAttachedProperties(QObject *)
{
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr ? context->getConfig().data() : nullptr;
}

QString Config::level2Str(common::LogLevel level)
{
    return QString::fromLatin1(common::getLogLevelName(level));
}

QString Config::sink2Str(common::LogSink sink)
{
    return QString::fromLatin1(common::getLogSinkName(sink));
}

VEZED_NOTIFYING_SETTER(Config, setLogLevel, m_logLevel, logLevelChanged, const QString &)
VEZED_NOTIFYING_SETTER(Config, setLogSink, m_logSink, logSinkChanged, const QString &)
VEZED_NOTIFYING_SETTER(Config, setLogParam, m_logParam, logParamChanged, const QString &)
VEZED_NOTIFYING_SETTER(Config, setWndWidth, m_wndWidth, wndWidthChanged, uint)
VEZED_NOTIFYING_SETTER(Config, setWndHeight, m_wndHeight, wndHeightChanged, uint)
VEZED_NOTIFYING_SETTER(Config, setWndFullScreen, m_wndFullScreen, wndFullScreenChanged, bool)
VEZED_NOTIFYING_SETTER(Config, setCurrentProfileName, m_currentProfileName, currentProfileNameChanged, const QString &)
VEZED_NOTIFYING_SETTER(Config, setLanguagesPackagePublisherKey, m_languagesPackagePublisherKey,
                       languagesPackagePublisherKeyChanged, const QString &)
VEZED_NOTIFYING_SETTER(Config, setLanguagesPackageRemoteUrl, m_languagesPackageRemoteUrl,
                       languagesPackageRemoteUrlChanged, const QString &)
VEZED_NOTIFYING_SETTER(Config, setMaxUnpackedPackageMiB, m_maxUnpackedPackageMiB, maxUnpackedPackageMiBChanged, uint)
VEZED_NOTIFYING_SETTER(Config, setCurrentLanguage, m_currentLanguage, currentLanguageChanged, const QString &)

} // namespace vezed
