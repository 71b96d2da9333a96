#pragma once

#include "vezed/download/DownloadManager.h"
#include "vezed/i18n/LangInfo.h"
#include "vezed/i18n/LangListModel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <atomic>

namespace vezed::i18n {

// Keeps the language directory in step with the language pack on the update server while the
// language page is open: each cycle downloads and unpacks the pack, then lists the ".qm"
// files found (English always first). A new cycle begins 3 seconds after one that brought a
// new pack or failed on the way; after a pack that came back unchanged (not unpacked again),
// or one refused for its address, its size or its signature (the settings' publisher key),
// the next look is a minute away, since asking sooner would only bring the same answer. The page selects an entry and
// stores its tag as the current language itself.
class LangManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(vezed::i18n::LangListModel *languages READ getLanguages NOTIFY languagesChanged)
    Q_PROPERTY(vezed::i18n::LangInfo *language READ getLanguage NOTIFY languageChanged)
    Q_PROPERTY(double progress READ getProgress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ getRunning NOTIFY runningChanged)
    Q_PROPERTY(vezed::DownloadManager *downloadManager READ getDownloadManager CONSTANT)

public:
    // Seconds without progress after which a pack download is given up.
    static constexpr int DOWNLOAD_TIMEOUT_SECONDS = 6;
    // Pause after a cycle that brought a new pack or failed on the way (a server down now may
    // answer in a moment).
    static constexpr int CYCLE_PAUSE_MS = 3000;
    // Pause after a pack that came back as last unpacked.
    static constexpr int UNCHANGED_PACK_PAUSE_MS = 60 * 1000;
    // Pause after a pack refused for its address, its size or its signature: only a new
    // address or key helps, and refresh() tries that at once.
    static constexpr int REFUSED_PACK_PAUSE_MS = 60 * 1000;
    // A pack holds a few translation files of some hundred KiB each; far more is no pack.
    static constexpr qint64 PACK_BODY_LIMIT = 16 * 1024 * 1024;

    // The pause before the next cycle, after one that ended with `status`; `unchanged` when
    // the pack was the one already unpacked.
    static int pauseAfter(DownloadManager::DownloadStatus status, bool unchanged);

    explicit LangManager(QObject *parent = nullptr);
    ~LangManager() override;

    LangManager(const LangManager &) = delete;
    LangManager &operator=(const LangManager &) = delete;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Looks at the pack again at once, for a new address: a cycle starts now when none is
    // running, and the one running is followed after the short pause.
    Q_INVOKABLE void refresh();
    // Selects row `idx` of the languages; any index outside the rows clears the selection.
    Q_INVOKABLE void selectLanguage(int idx);

    LangListModel *getLanguages() { return &m_languages; }
    LangInfo *getLanguage() const { return m_language.data(); }
    double getProgress() const { return m_downloadManager.getProgress(); }
    bool getRunning() const { return !m_idle; }
    DownloadManager *getDownloadManager() { return &m_downloadManager; }
    // The pause chosen at the end of the last cycle, 0 before the first one ended.
    int getNextCyclePauseMs() const { return m_nextCyclePauseMs; }

signals:
    void languagesChanged();
    void languageChanged(vezed::i18n::LangInfo *language);
    void languageIdxChanged(int idx);
    void progressChanged(double progress);
    void runningChanged(bool running);

private slots:
    void onTimeout();
    void onCycleFinished();
    void onProgress(double progress);

private:
    // English, then one entry per recognised ".qm" file of the language directory.
    LangInfosPtr listLanguageDirectory() const;

    QTimer m_cycleTimer;
    DownloadManager m_downloadManager;
    std::atomic_bool m_started{false};
    std::atomic_bool m_idle{true};
    LangListModel m_languages;
    QString m_langDir;
    QSharedPointer<LangInfo> m_language;
    int m_nextCyclePauseMs = 0;
    bool m_refreshRequested = false;
};

} // namespace vezed::i18n
