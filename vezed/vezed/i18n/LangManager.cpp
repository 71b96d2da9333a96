#include "vezed/i18n/LangManager.h"

#include "vezed/settings/Config.h"
#include "vezed/support/ApplicationContext.h"
#include "vezed/support/Paths.h"

#include "common/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <map>
#include <optional>

namespace vezed::i18n {

namespace {

// File base name to locale, for every name recognised so far: finding a locale by its code
// means trying every language Qt knows, which is worth doing once per name and process.
std::map<QString, QLocale> g_locales;

std::optional<QLocale> findLocale(const QString &baseName)
{
    if (const auto known = g_locales.find(baseName); known != g_locales.end()) {
        return known->second;
    }
    // Only plain language codes: a name with a territory (pt_BR) matches no language alone.
    for (int language = 0; language <= static_cast<int>(QLocale::LastLanguage); ++language) {
        const QLocale locale(static_cast<QLocale::Language>(language), QLocale::AnyScript, QLocale::AnyTerritory);
        if (locale.bcp47Name() == baseName) {
            g_locales.emplace(baseName, locale);
            return locale;
        }
    }
    return std::nullopt;
}

} // namespace

LangManager::LangManager(QObject *parent) : QObject(parent)
{
    connect(&m_cycleTimer, &QTimer::timeout, this, &LangManager::onTimeout);
    connect(&m_downloadManager, &DownloadManager::allFinished, this, &LangManager::onCycleFinished);
    connect(&m_downloadManager, &DownloadManager::progressChanged, this, &LangManager::onProgress);
    m_downloadManager.setTimeout(DOWNLOAD_TIMEOUT_SECONDS);
    m_downloadManager.setBodyLimit(PACK_BODY_LIMIT);
    m_downloadManager.setSkipUnchangedArchive(true);
}

int LangManager::pauseAfter(DownloadManager::DownloadStatus status, bool unchanged)
{
    switch (status) {
    case DownloadManager::DOWNLOADSTATUS_OK:
        return unchanged ? UNCHANGED_PACK_PAUSE_MS : CYCLE_PAUSE_MS;
    case DownloadManager::DOWNLOADSTATUS_REFUSED:
    case DownloadManager::DOWNLOADSTATUS_TOO_LARGE:
    case DownloadManager::DOWNLOADSTATUS_NOT_SIGNED:
    case DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID:
    case DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER:
        return REFUSED_PACK_PAUSE_MS;
    default:
        // A server that is down or slow now may well answer in a moment.
        return CYCLE_PAUSE_MS;
    }
}

LangManager::~LangManager()
{
    common::Log(common::LogLevel::Debug) << "LangManager::~LangManager()";
    // The canceled run must not come back into a manager that is half gone.
    disconnect(&m_downloadManager, nullptr, this, nullptr);
    m_downloadManager.cancel();
    m_cycleTimer.stop();
}

void LangManager::start()
{
    common::Log(common::LogLevel::Debug) << "LangManager::start()";
    m_started = true;
    m_refreshRequested = false;
    onTimeout();
}

void LangManager::stop()
{
    common::Log(common::LogLevel::Debug) << "LangManager::stop()";
    m_started = false;
    // A pending cycle timer is left to fire: it sees the flag and starts nothing.
    m_downloadManager.cancel();
}

void LangManager::refresh()
{
    common::Log(common::LogLevel::Debug) << "LangManager::refresh()";
    if (!m_started) {
        return;
    }
    if (m_idle) {
        onTimeout();
    } else {
        m_refreshRequested = true;
    }
}

void LangManager::onTimeout()
{
    m_cycleTimer.stop();
    // Outside the program (a plugin host, a test without an application context) there is
    // neither a language directory of ours nor settings to read the pack's address from.
    ApplicationContext *context = ApplicationContext::current();
    Config *settings = context != nullptr ? context->getConfig().data() : nullptr;
    if (settings == nullptr || !m_started || !m_idle) {
        common::Log(common::LogLevel::Debug) << "LangManager::onTimeout(): start canceled";
        return;
    }
    m_idle = false;
    emit runningChanged(true);
    m_langDir = QDir::cleanPath(getLangDirectoryPath());
    m_downloadManager.setLocalPath(m_langDir);
    m_downloadManager.setUrl(settings->getLanguagesPackageRemoteUrl());
    // Read at every cycle: a key set on the page holds from the next look at the pack on.
    m_downloadManager.setPublisherKey(settings->getLanguagesPackagePublisherKey());
    m_downloadManager.download();
}

void LangManager::onCycleFinished()
{
    m_idle = true;
    emit runningChanged(false);
    m_nextCyclePauseMs = m_refreshRequested
                             ? CYCLE_PAUSE_MS
                             : pauseAfter(m_downloadManager.getStatus(), m_downloadManager.getLastRunUnchanged());
    m_refreshRequested = false;
    if (m_started) {
        m_cycleTimer.start(m_nextCyclePauseMs);
    } else {
        common::Log(common::LogLevel::Debug) << "LangManager::onCycleFinished(): timer disabled";
    }
    m_languages.updateModel(listLanguageDirectory());
    common::Log(common::LogLevel::Debug) << "LangManager::onCycleFinished(): almost end";
    selectLanguage(m_languages.getLangInfoIdx(m_language.data()));
    common::Log(common::LogLevel::Debug) << "LangManager::onCycleFinished(): end";
}

LangInfosPtr LangManager::listLanguageDirectory() const
{
    QFileInfoList files;
    const QDir dir(m_langDir);
    if (dir.exists()) {
        common::Log(common::LogLevel::Debug) << "LangManager::onCycleFinished(): exists";
        files = dir.entryInfoList({QStringLiteral("*.qm")}, QDir::Files, QDir::NoSort);
    }
    auto langInfos = LangInfosPtr::create();
    langInfos->reserve(files.size() + 1);
    langInfos->append(
        QSharedPointer<LangInfo>::create(QLocale(QLocale::English, QLocale::AnyScript, QLocale::AnyTerritory)));
    for (const QFileInfo &file : files) {
        const QString baseName = file.baseName();
        const std::optional<QLocale> locale = findLocale(baseName);
        if (!locale) {
            common::Log(common::LogLevel::Warning) << "not found locales for file " << baseName.toStdString() << ".qm";
            continue;
        }
        langInfos->append(QSharedPointer<LangInfo>::create(*locale));
    }
    return langInfos;
}

void LangManager::selectLanguage(int idx)
{
    const bool inside = idx >= 0 && idx < m_languages.rowCount();
    m_language = inside ? m_languages.records().at(idx) : QSharedPointer<LangInfo>();
    emit languageChanged(m_language.data());
    emit languageIdxChanged(idx);
}

void LangManager::onProgress(double progress)
{
    emit progressChanged(progress);
}

} // namespace vezed::i18n
