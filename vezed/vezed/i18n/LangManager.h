#pragma once

#include "vezed/download/DownloadManager.h"
#include "vezed/i18n/LangInfo.h"
#include "vezed/i18n/LangListModel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <atomic>

namespace vezed::lang {

// Keeps the language directory in step with the language pack on the update server while the
// language page is open: each cycle downloads and unpacks the pack, then lists the ".qm"
// files found (English always first); a new cycle begins 3 seconds after one ends. The page
// selects an entry and stores its tag as the current language itself.
class LangManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(vezed::lang::LangListModel *languages READ getLanguages NOTIFY languagesChanged)
    Q_PROPERTY(vezed::lang::LangInfo *language READ getLanguage NOTIFY languageChanged)
    Q_PROPERTY(double progress READ getProgress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ getRunning NOTIFY runningChanged)
    Q_PROPERTY(vezed::DownloadManager *downloadManager READ getDownloadManager CONSTANT)

public:
    // Seconds without progress after which a pack download is given up.
    static constexpr int DOWNLOAD_TIMEOUT_SECONDS = 6;
    // Pause between the end of one cycle and the start of the next.
    static constexpr int CYCLE_PAUSE_MS = 3000;

    explicit LangManager(QObject *parent = nullptr);
    ~LangManager() override;

    LangManager(const LangManager &) = delete;
    LangManager &operator=(const LangManager &) = delete;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Selects row `idx` of the languages; any index outside the rows clears the selection.
    Q_INVOKABLE void selectLanguage(int idx);

    LangListModel *getLanguages() { return &m_languages; }
    LangInfo *getLanguage() const { return m_language.data(); }
    double getProgress() const { return m_downloadManager.getProgress(); }
    bool getRunning() const { return !m_idle; }
    DownloadManager *getDownloadManager() { return &m_downloadManager; }

signals:
    void languagesChanged();
    void languageChanged(vezed::lang::LangInfo *language);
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
};

} // namespace vezed::lang
