/*
 * Loads, saves and resets the application settings, all driven by the row table that configFields
 * builds from VEZED_CONFIG_FIELDS. create resolves the path into the shared g_path, writes a
 * default file when there is none, instantiates the QML document and keeps the loaded values as
 * the saved baseline. saveSettings checks the operator's permission and journals the change
 * against that baseline. writeSettings then rewrites the file and moves the baseline. Every
 * successful write, reset and notifyChanges emits configChanged.
 */
#include "vezed/settings/Config.h"

#include "vezed/projects/RemoteLocations.h"
#include "vezed/support/ApplicationContext.h"
#include "vezed/support/DocumentEngine.h"
#include "vezed/support/Exceptions.h"
#include "vezed/support/NotifyingSetter.h"
#include "vezed/support/OperatorAction.h"
#include "vezed/support/QmlText.h"
#include "vezed/support/SettingChanges.h"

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

// Shared by all instances: create sets it, and every writeSettings writes there, so the last
// create decides where every Config saves.
QString Config::g_path;

namespace {

// For example "/a/b/config.qml" gives "/a/b".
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
    // Every default comes from the row table; a loaded document only overrides the values it
    // names. The configChanged emitted here has no listener yet.
    reset();
}

Config::~Config()
{
    common::Log(common::LogLevel::Debug) << "Config::~Config()";
}

QSharedPointer<Config> Config::create(const QString &path)
{
    // Marks that this call wrote the file itself, so a freshly written default that still fails to
    // load throws instead of looping.
    bool createdHere = false;
    for (;;) {
        g_path = QFileInfo(path).absoluteFilePath();
        const QString directory = directoryOf(g_path);
        const QFileInfo file(g_path);
        if (!file.exists()) {
            // Must come after g_path is set, because writeSettings writes to g_path.
            Config defaults;
            if (!defaults.writeSettings()) {
                COMMON_THROW(ConfigException, directory.toStdString(), " - unable to create file");
            }
            createdHere = true;
        } else if (!file.isFile()) {
            COMMON_THROW(ConfigException, directory.toStdString(), " is not regular file");
        }

        if (Config *config = instantiate(g_path)) {
            // The baseline is taken from the loaded values, so a later save is compared with the
            // file, not with the defaults.
            config->m_savedPublisherKey = config->getLanguagesPackagePublisherKey();
            config->m_saved = savedSettings(*config, configFields());
            return QSharedPointer<Config>(config);
        }
        // A file that does not load is replaced by the defaults, once. One that cannot even
        // be deleted would otherwise be retried for ever.
        if (createdHere || !QFile::remove(g_path)) {
            COMMON_THROW(ConfigException, directory.toStdString(), " - unable to create file");
        }
    }
}

SettingFields configFields()
{
    // Built once, on the first call, in row order.
    static const SettingField fields[] = {VEZED_CONFIG_FIELDS(VEZED_SETTING_ROW)};
    return fields;
}

QString Config::toDocument() const
{
    return settingsDocument(*this, "Config", configFields());
}

bool Config::saveSettings()
{
    // Any refusal text means nothing is journaled or written; the action depends on both the key
    // about to be written and the key the file holds.
    if (!operatorActionRefusal(documentSaveAction(m_languagesPackagePublisherKey, m_savedPublisherKey)).isEmpty()) {
        return false;
    }
    // Journaled before writeSettings, because writing moves m_saved to the current values and
    // there would be nothing left to compare.
    journalSettingsSave(QStringLiteral("settings-changed"), {}, m_saved, *this, configFields(),
                        m_languagesPackagePublisherKey, m_savedPublisherKey);
    return writeSettings();
}

bool Config::writeSettings()
{
    // On failure the baseline and saved key stay as they were, and no signal is emitted.
    if (!writeQmlSettingsFile(g_path, toDocument())) {
        return false;
    }
    m_savedPublisherKey = m_languagesPackagePublisherKey;
    m_saved = savedSettings(*this, configFields());
    emit configChanged(this);
    return true;
}

void Config::reset()
{
    // Changes only the in-memory values; the file keeps its contents until a save.
    resetSettings(*this, configFields());
    emit configChanged(this);
}

QString Config::problemOf(const QString &property, const QString &text) const
{
    return settingProblem(configFields(), configTextContext, property, text);
}

QVariantList Config::pageGroups() const
{
    return settingsPageGroups(configFields(), configTextContext);
}

void Config::notifyChanges()
{
    emit configChanged(this);
}

Config *Config::qmlAttachedProperties(QObject *)
{
    ApplicationContext *context = ApplicationContext::current();
    // Null also when the application object is not an ApplicationContext.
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

// Defines one setter per row of VEZED_CONFIG_FIELDS.
#define VEZED_CONFIG_SETTER(...) VEZED_SETTING_SETTER(Config, __VA_ARGS__)
VEZED_CONFIG_FIELDS(VEZED_CONFIG_SETTER)
#undef VEZED_CONFIG_SETTER

} // namespace vezed
