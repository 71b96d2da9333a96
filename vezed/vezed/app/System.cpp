/*
 * Runs the panel as a Qt application. The constructor clears unfinished saves, reads the config,
 * applies logging, makes folders and starts the operator session; run() builds the main view,
 * loads the current profile's user project, picks the first page, shows the window and runs the
 * event loop. Loading makes a Connection linked to the Storage and status object, installs the
 * project translator and global-data item; tearing down releases them, the connection before the
 * profile. Crossing into or out of settings unloads and reloads the project, and a project that
 * fails to load, or whose main page errors, is replaced by the one it replaced.
 */
#include "vezed/app/System.h"

#include "vezed/app/TerminationSignals.h"

#include "vezed/app/AppVersion.h"
#include "vezed/app/StatusLink.h"
#include "vezed/connection/StorageLink.h"
#include "vezed/download/PublisherKey.h"
#include "vezed/i18n/SecurityTranslator.h"
#include "vezed/operators/OperatorsFile.h"
#include "vezed/operators/PinLockoutFile.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfilesManager.h"
#include "vezed/projects/PreviousProject.h"
#include "vezed/projects/SignedProjectRecord.h"
#include "vezed/projects/UserProjectInfo.h"
#include "vezed/support/Exceptions.h"

#include "vezed/support/Paths.h"
#include "vezed/support/QmlText.h"

#include "common/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QMessageLogger>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace vezed {

namespace {

// The security texts come from the program's own translations whatever a downloaded pack or
// project says: the translator installed last is asked first.
void putSecurityTranslatorFirst(QCoreApplication &application, const QString &language)
{
    // Looked up among direct children so every call reuses one instance instead of adding another.
    auto *security = application.findChild<i18n::SecurityTranslator *>(QString(), Qt::FindDirectChildrenOnly);
    if (security == nullptr) {
        security = new i18n::SecurityTranslator(&application);
    }
    // Removing and installing again moves it to the newest position, whatever was installed after
    // it.
    QCoreApplication::removeTranslator(security);
    security->setLanguage(language);
    QCoreApplication::installTranslator(security);
}

void createSubdirectory(const QString &path, const char *what)
{
    // Makes only the last path component; a missing parent makes mkdir fail, which is logged and
    // thrown.
    const QString cleaned = QDir::cleanPath(path);
    if (QDir(cleaned).exists()) {
        return;
    }
    if (!QDir().mkdir(cleaned)) {
        common::Log(common::LogLevel::Error) << "unable to create " << what << " directory: " << cleaned.toStdString();
        throw std::runtime_error("System: unable to create " + std::string(what) +
                                 " directory: " + cleaned.toStdString());
    }
}

// Only the first word counts ("Info verbose" is Info); names are matched exactly.
template <typename Enum>
Enum firstWordAs(const QString &text)
{
    std::istringstream in(text.toStdString());
    std::string word;
    in >> word;
    // A blank setting has no first word and is refused.
    if (word.empty()) {
        COMMON_THROW(common::OutOfRangeException, "Unknown string: ", word);
    }
    std::istringstream wordIn(word);
    Enum value{};
    wordIn >> value;
    return value;
}

// A save the last run did not finish (killed, power lost) left its temporary file behind.
void removeUnfinishedDocumentSaves()
{
    removeUnfinishedSaves(getMainConfigFilePath());
    removeUnfinishedSaves(getBaseDirectoryPath() + QLatin1Char('/') + QLatin1String(OperatorsFile::FILE_NAME));
    removeUnfinishedSaves(getBaseDirectoryPath() + QLatin1Char('/') + QLatin1String(PinLockoutFile::FILE_NAME));
    const QDir profiles(getProfilesDirectoryPath());
    // Each direct subfolder of the profiles folder is a profile; dot entries are skipped.
    for (const QString &profile : profiles.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = profiles.filePath(profile) + QLatin1Char('/');
        removeUnfinishedSaves(folder + QLatin1String(profiles::VEZED_PROFILE_CONFIG_FILE_NAME));
        removeUnfinishedSaves(folder + QLatin1String(SignedProjectRecord::FILE_NAME));
    }
}

} // namespace

System::System(int &argc, char **argv) : QGuiApplication(argc, argv)
{
    m_storage = QSharedPointer<Storage>::create();
    m_settingsNavigator = QSharedPointer<SettingsNavigator>(new SettingsNavigator, &QObject::deleteLater);
    connect(&m_undoManager, &gui::UndoManager::beforeUrlChanged, this,
            [this](const QUrl &previous, const QUrl &next) { onBeforePageChanged(previous, next); });

    const QString configPath = getMainConfigFilePath();
    if (!createBaseDirectory()) {
        COMMON_THROW(VeZedException, "unable to create directory ", getBaseDirectoryPath().toStdString());
    }
    // Before Config::create, so leftovers are removed before the config is read.
    removeUnfinishedDocumentSaves();
    m_config = Config::create(configPath);
    // A language chosen on its page is installed at once through switchApplicationLanguage.
    connect(m_config.data(), &Config::currentLanguageChanged, this, &System::switchApplicationLanguage);
    if (VeZED::getFullScreenLocked() && !m_config->getWndFullScreen()) {
        m_config->setWndFullScreen(true);
        m_config->saveSettings();
    }
    updateLogging();
    createSubdirectory(getTemporaryDirectoryPath(), "temporary");
    createSubdirectory(getLangDirectoryPath(), "language");
    // Last: it reads the config for journal limits and idle time.
    startOperatorSession();
}

void System::startOperatorSession()
{
    // The write roles and operator roles must carry the same numbers, so a role can be cast from
    // one enum to the other.
    static_assert(Variable::WRITEROLE_VIEWER == static_cast<int>(OperatorRole::Viewer) &&
                  Variable::WRITEROLE_OPERATOR == static_cast<int>(OperatorRole::Operator) &&
                  Variable::WRITEROLE_ENGINEER == static_cast<int>(OperatorRole::Engineer));
    applyJournalSettings();
    // The journal's settings take effect once saved, not while the page is being filled in.
    connect(m_config.data(), &Config::configChanged, this, [this] { applyJournalSettings(); });
    m_operatorSession.load(getBaseDirectoryPath() + QLatin1Char('/') + QLatin1String(OperatorsFile::FILE_NAME),
                           getJournalDirectoryPath());
    m_operatorSession.setIdleMinutes(m_config->getOperatorIdleMinutes());
    // Later idle-time changes reach the session directly.
    connect(m_config.data(), &Config::operatorIdleMinutesChanged, &m_operatorSession, &OperatorSession::setIdleMinutes);
    m_veZED.setOperatorSession(&m_operatorSession);
    // Entering the wizard from a project's page is opening the settings; the program's first
    // page and the wizard's own pages are not.
    m_undoManager.setPageGuard([this](const QUrl &from, const QUrl &to) {
        // Allowed when there is no previous page, when moving within or out of the settings, when
        // the target is not a settings page, or when the session has no refusal for opening
        // settings. Example: from a project page to a settings page with a non-empty refusal, the
        // guard returns false.
        return from.isEmpty() || SettingsNavigator::isSettingsPage(from) || !SettingsNavigator::isSettingsPage(to) ||
               m_operatorSession.refusal(OperatorAction::OpenSettings).isEmpty();
    });
}

void System::applyJournalSettings()
{
    constexpr std::uint64_t bytesInMiB = 1024ULL * 1024ULL;
    // A hand-edited file may hold what the page refuses; a day is the least kept.
    const uint days = std::clamp(m_config->getJournalRetentionDays(), 1U, 36500U);
    // Mebibytes to bytes in 64 bits: 16 MiB gives 16777216 bytes.
    m_operatorSession.setJournalLimits({static_cast<int>(days), m_config->getJournalMaxMiB() * bytesInMiB});
    m_operatorSession.setWritesOnJournalFailure(m_config->getWritesOnJournalFailure());
}

System::~System()
{
    // The connection's worker hands values to the Storage: it goes first.
    tearDownUserProject();
    // The callback captures this and writes to m_veZED; it is cleared before members are
    // destroyed.
    common::Log::setCallback({});
    m_mainView.reset();
    m_settingsNavigator.reset();
    m_storage.reset();
    m_config.reset();
}

bool System::createBaseDirectory()
{
    // mkpath makes every missing parent and also succeeds when the path already exists.
    return QDir().mkpath(getBaseDirectoryPath());
}

void System::updateLogging()
{
    // Both are read before either is applied, so a wrong sink leaves the level as it was too.
    const auto level = firstWordAs<common::LogLevel>(m_config->getLogLevel());
    const auto sink = firstWordAs<common::LogSink>(m_config->getLogSink());
    common::Log::setThreshold(level);
    common::Log::setSink(sink, m_config->getLogParam().toStdString());
    common::Log::setCallback(
        [this](common::LogLevel, const std::string &line) { m_veZED.setLastLogMsg(line.c_str()); });
}

void System::tearDownUserProject()
{
    tearDownLoadedProject();
    // The application translator goes only on a full teardown; a rollback keeps it.
    removeHeldTranslator(m_appTranslator);
}

void System::tearDownLoadedProject()
{
    // The global-data item goes before its component, and both before the connection.
    m_globalDataItem.reset();
    m_globalDataComponent.reset();
    // Deleting the connection stops and joins its worker before anything else is released.
    m_connection.reset();
    // The profile is released only after the connection is gone.
    m_currentProfile.reset();
    removeHeldTranslator(m_projectTranslator);
}

void System::removeHeldTranslator(QSharedPointer<QTranslator> &held)
{
    if (held) {
        // Removed from the application before the pointer is released, so the application never
        // keeps a translator whose object is being deleted; the deleter is deleteLater.
        removeTranslator(held.data());
        held.reset();
    }
}

bool System::installHeldTranslator(QSharedPointer<QTranslator> &held, const QString &language, const QString &dir,
                                   const char *whose)
{
    // The old translator is removed first, so a failed load leaves none held rather than the
    // previous language's.
    removeHeldTranslator(held);
    auto translator = QSharedPointer<QTranslator>(new QTranslator, &QObject::deleteLater);
    // A missing folder or a failed file load both end in a warning and false, with held left
    // empty.
    if (dir.isEmpty() || !QDir(dir).exists() || !translator->load(language, dir)) {
        common::Log(common::LogLevel::Warning)
            << "unable to load " << whose << "translator for language: " << language.toStdString()
            << " in directory: " << dir.toStdString();
        return false;
    }
    if (!installTranslator(translator.data())) {
        common::Log(common::LogLevel::Warning)
            << "unable to install " << whose << "translator for language: " << language.toStdString()
            << " in directory: " << dir.toStdString();
        return false;
    }
    // Held only once installed, so removeHeldTranslator removes only what was installed.
    held = translator;
    return true;
}

void System::installApplicationTranslator(const QString &language)
{
    // Example: "de" with an existing language folder loads that language; "en", an empty language
    // or no folder removes any held translator.
    const QString dir = QDir::cleanPath(getLangDirectoryPath());
    // English is the texts' own language; without downloaded languages there is nothing to
    // look for and nothing to warn about.
    if (!QDir(dir).exists() || language == QLatin1String("en") || language.isEmpty()) {
        removeHeldTranslator(m_appTranslator);
    } else {
        // The empty whose gives the plain message "unable to load translator".
        installHeldTranslator(m_appTranslator, language, dir, "");
    }
    // Done in every case, so the security texts follow the language even for English.
    putSecurityTranslatorFirst(*this, language);
}

void System::switchApplicationLanguage(const QString &language)
{
    // The language page's choice shows at once: the pages' texts follow the new translator
    // without waiting for the next project load, which installs it again anyway.
    installApplicationTranslator(language);
    // Before run() there is no view and nothing to retranslate.
    if (m_mainView) {
        m_mainView->engine()->retranslate();
    }
}

void System::installProjectTranslator(const QString &language, const QString &dir)
{
    const bool installed = installHeldTranslator(m_projectTranslator, language, dir, "user project ");
    // After the project translator, so the security translator stays asked first.
    putSecurityTranslatorFirst(*this, language);
    if (installed) {
        common::Log(common::LogLevel::Debug) << "user project translator for language: " << language.toStdString()
                                             << " in directory: " << dir.toStdString() << " installed successfully";
    }
}

void System::connectProject(Connection &connection)
{
    // Both links are made before the caller starts the connection, so no early signal goes
    // unheard.
    linkStorageToConnection(*m_storage, connection);
    linkStatusToConnection(m_veZED, connection);
}

void System::createGlobalData(const profiles::ProfileConfig &profile)
{
    // Global data is optional: no file, or no view yet, leaves nothing made.
    if (!QFileInfo::exists(profile.getGlobalDataProjectFilePath()) || !m_mainView) {
        return;
    }
    m_globalDataComponent =
        QSharedPointer<QQmlComponent>(new QQmlComponent(m_mainView->engine(), profile.getGlobalDataProjectFileUrl()));
    // On failure the component is dropped before throwing, so loadUserProject's teardown finds
    // nothing half made.
    if (m_globalDataComponent->status() != QQmlComponent::Ready) {
        // The engine's own account of what is wrong goes to the log beside the failure.
        common::Log(common::LogLevel::Warning) << m_globalDataComponent->errorString().trimmed().toStdString();
        m_globalDataComponent.reset();
        COMMON_THROW(VeZedException, "unable to load user global data qml file ",
                     profile.getGlobalDataProjectFilePath().toStdString());
    }
    QObject *object = m_globalDataComponent->create();
    auto *item = qobject_cast<QQuickItem *>(object);
    // create() may give null or a non-item; either is deleted (deleting null does nothing) and the
    // load fails.
    if (item == nullptr) {
        delete object;
        m_globalDataComponent.reset();
        COMMON_THROW(VeZedException, "user global data qml file is not an item: ",
                     profile.getGlobalDataProjectFilePath().toStdString());
    }
    m_globalDataItem = QSharedPointer<QQuickItem>(item);
    // The shared pointer deletes it; C++ ownership keeps the JavaScript engine's collector from
    // deleting it too.
    QJSEngine::setObjectOwnership(item, QJSEngine::CppOwnership);
    // Shown over the root page as its child item.
    item->setParentItem(qobject_cast<QQuickItem *>(m_mainView->rootObject()));
}

void System::adjustShownWindow()
{
    // Does nothing before run() has shown the window; run() applies size and full screen itself
    // then.
    if (!m_windowShown || !m_mainView) {
        return;
    }
    const bool fullScreen = m_config->getWndFullScreen();
    const bool isFullScreen = m_mainView->windowStates().testFlag(Qt::WindowFullScreen);
    if (fullScreen != isFullScreen) {
        Qt::WindowStates states = m_mainView->windowStates();
        states.setFlag(Qt::WindowFullScreen, fullScreen);
        m_mainView->setWindowStates(states);
    }
    const int width = static_cast<int>(m_config->getWndWidth());
    const int height = static_cast<int>(m_config->getWndHeight());
    // The configured size applies only to a windowed view.
    if (!fullScreen && (m_mainView->width() != width || m_mainView->height() != height)) {
        m_mainView->resize(width, height);
    }
}

void System::applyChangedLogSettings()
{
    // A page may have set any text; a page change must not end the program over it.
    try {
        updateLogging();
    } catch (const std::exception &e) {
        common::Log(common::LogLevel::Warning) << "log settings not applied, the previous ones stay: " << e.what();
    }
}

bool System::handleUserProject(bool load)
{
    // Each call tears down first, so a call with load false leaves no project; logging and
    // language are applied again because the settings pages may have changed them.
    tearDownUserProject();
    applyChangedLogSettings();
    installApplicationTranslator(m_config->getCurrentLanguage());
    if (!load) {
        return true;
    }
    if (loadUserProject()) {
        return true;
    }
    // One retry: the previous project is put back and loaded again; no previous project, or a
    // failed restore, returns false.
    return bringBackPreviousProject("did not load") && loadUserProject();
}

bool System::bringBackPreviousProject(const char *what)
{
    const QSharedPointer<profiles::ProfileConfig> profile =
        m_veZED.getProfilesManager()->tryGetProfileConfig(m_config->getCurrentProfileName());
    // No profile or no kept previous project: nothing to roll back to.
    if (!profile) {
        return false;
    }
    const PreviousProject previous(profile->getProjectLocalDir(), profile->getProjectDescFileLocalPath());
    if (!previous.exists()) {
        return false;
    }
    // A Warning reaches the operator through the status object's last message too.
    common::Log(common::LogLevel::Warning)
        << "the project installed last for profile " << profile->getName().toStdString() << " " << what
        << "; the project it replaced is put back";
    // The loaded project is released before its files are restored.
    tearDownLoadedProject();
    if (!previous.restore()) {
        return false;
    }
    m_veZED.setProjectRestored(true);
    // Right after: the previous project is back by now.
    m_operatorSession.journalAction(
        QStringLiteral("project-rolled-back"),
        {{QStringLiteral("profile"), profile->getName()},
         {QStringLiteral("key"), PublisherKey().fingerprint(profile->getProjectPublisherKey())},
         {QStringLiteral("reason"), QString::fromLatin1(what)}},
        {});
    // Cleared so the restored project's pages are compiled again.
    if (m_mainView) {
        m_mainView->engine()->clearComponentCache();
    }
    return true;
}

void System::watchPageLoader()
{
    QQuickItem *root = m_mainView ? m_mainView->rootObject() : nullptr;
    // Searched recursively under the root by object name.
    QObject *loader = root != nullptr ? root->findChild<QObject *>(QStringLiteral("pageLoader")) : nullptr;
    if (loader == nullptr) {
        common::Log(common::LogLevel::Warning) << "the root page has no page loader to watch";
        return;
    }
    // String-based connection: the loader's type is known only at run time.
    connect(loader, SIGNAL(statusChanged()), this, SLOT(onPageStatusChanged()));
}

void System::onPageStatusChanged()
{
    QObject *loader = sender();
    // No profile loaded: no page to watch for.
    if (loader == nullptr || !m_currentProfile) {
        return;
    }
    const QUrl source = loader->property("source").toUrl();
    // Only the current profile's main page counts; QFileInfo compares the paths as files.
    if (!source.isLocalFile() ||
        QFileInfo(source.toLocalFile()) != QFileInfo(m_currentProfile->getMainProjectFilePath())) {
        return;
    }
    const PreviousProject previous(m_currentProfile->getProjectLocalDir(),
                                   m_currentProfile->getProjectDescFileLocalPath());
    // Loader.Ready and Loader.Error.
    constexpr int LOADER_READY = 1;
    constexpr int LOADER_ERROR = 3;
    const int status = loader->property("status").toInt();
    if (status == LOADER_READY) {
        // The new project's main page loaded, so the kept previous copy is no longer needed.
        previous.drop();
    } else if (status == LOADER_ERROR && previous.exists()) {
        // Not from inside the loader's own notification: the page is set again afterwards.
        QMetaObject::invokeMethod(
            this,
            [this, loader = QPointer<QObject>(loader), source] {
                // Stops if the rollback or reload fails, or if the loader was destroyed before
                // this queued call ran.
                if (!bringBackPreviousProject("has a main page that did not load") || !loadUserProject() ||
                    loader.isNull()) {
                    return;
                }
                // Cleared then set again: setting the same source would not load it anew.
                loader->setProperty("source", QUrl());
                loader->setProperty("source", source);
            },
            Qt::QueuedConnection);
    }
}

bool System::loadUserProject()
{
    const QString language = m_config->getCurrentLanguage();
    const QString name = m_config->getCurrentProfileName();
    // No chosen profile: nothing to load, and nothing is torn down here.
    if (name.isEmpty()) {
        return false;
    }
    try {
        profiles::ProfilesManager *profiles = m_veZED.getProfilesManager();
        m_currentProfile = profiles->tryGetProfileConfig(name);
        if (!m_currentProfile) {
            return false;
        }
        const profiles::ProfileConfig &profile = *m_currentProfile;
        m_currentProfile->generateUserProjectInfo(language);
        profiles->selectProfile(profile.getName());

        // Order: connection made and linked, project translator installed, worker started, global
        // data created; any throw lands in the catch below.
        m_connection = QSharedPointer<Connection>(new Connection(profile.connectionSettings()));
        connectProject(*m_connection);
        installProjectTranslator(language, profile.getProjectLanguageDir());
        m_connection->start();
        createGlobalData(profile);

        m_settingsNavigator->setUserProjectWasLoaded(true);
        if (const auto info = m_currentProfile->getUserProjectInfo()) {
            info->runVersionChecker(language.toStdString(), profile.getProjectPublisherKey());
        }
        // The profile may change the window size or full screen; applied to a window already
        // shown.
        adjustShownWindow();
        return true;
    } catch (const std::exception &e) {
        QMessageLogger().debug("%s error: %s", "handleUserProject", e.what());
    } catch (...) {
        QMessageLogger().debug("%s unknown error", "handleUserProject");
    }
    // Nothing of a half-loaded project stays: no connection talks to a server for a project
    // that is not shown, and no profile counts as loaded.
    tearDownLoadedProject();
    return false;
}

void System::onBeforePageChanged(const QUrl &previous, const QUrl &next)
{
    const bool leaving = SettingsNavigator::isSettingsPage(previous);
    const bool entering = SettingsNavigator::isSettingsPage(next);
    if (!leaving && !entering) {
        return;
    }
    if (m_mainView) {
        m_mainView->engine()->clearComponentCache();
    }
    // Entering settings passes false, leaving passes true; a move between settings pages passes
    // false and leaves no project loaded.
    handleUserProject(!entering);
}

int System::run()
{
    common::Log(common::LogLevel::Critical)
        << "vezed version:          " << VEZED_VERSION_TEXT << ", current path: " << QDir::currentPath().toStdString();
    m_mainView = QSharedPointer<gui::MainView>::create(&m_qmlEngine, &m_undoManager);
    connect(m_mainView->engine(), &QQmlEngine::quit, this, &QCoreApplication::quit);
    m_mainView->setResizeMode(QQuickView::SizeRootObjectToView);
    m_mainView->setSource(QUrl(QString::fromLatin1(VEZED_ROOT_PAGE)));
    // After setSource, so the root page and its loader exist.
    watchPageLoader();
    // Any input to the window is someone at the panel, whatever the page.
    m_mainView->installEventFilter(&m_operatorSession);

    const bool loaded = handleUserProject(true);
    if (loaded) {
        // loaded means loadUserProject succeeded, so m_currentProfile is set here.
        m_undoManager.push(m_currentProfile->getMainProjectFileUrl(), QJSValue(), QJSValue());
        if (m_mainView->status() == QQuickView::Error) {
            // The root page itself failed: start again from it, at the profiles page.
            m_mainView->engine()->clearComponentCache();
            m_mainView->setSource(QUrl(QString::fromLatin1(VEZED_ROOT_PAGE)));
            // The stack is emptied so the failed main page is not returned to.
            m_undoManager.clearStack();
            m_undoManager.push(QUrl(QString::fromLatin1(VEZED_PROFILES_MANAGEMENT_FORM)), QJSValue(), QJSValue());
        }
    }
    if (!loaded) {
        // With no language chosen yet, the language page comes first.
        const char *first =
            m_config->getCurrentLanguage().isEmpty() ? VEZED_LANGUAGE_SETTINGS_FORM : VEZED_PROFILES_MANAGEMENT_FORM;
        m_undoManager.push(QUrl(QString::fromLatin1(first)), QJSValue(), QJSValue());
    }

    if (m_config->getWndFullScreen()) {
        m_mainView->showFullScreen();
    } else {
        m_mainView->resize(static_cast<int>(m_config->getWndWidth()), static_cast<int>(m_config->getWndHeight()));
        m_mainView->show();
    }
    // From now on adjustShownWindow applies config changes to the window.
    m_windowShown = true;

    // A service manager stops the panel with SIGTERM; leave the loop so everything is
    // destroyed in order, as when the window is closed.
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, this, [](int signalNumber) {
        common::Log(common::LogLevel::Info) << "termination signal " << signalNumber << " received, quitting";
        QCoreApplication::quit();
    });
    // Returns once quit() is called; the termination watcher is destroyed after.
    return exec();
}

} // namespace vezed
