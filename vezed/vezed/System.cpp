/*
 * Sets up the panel as a Qt application. The constructor makes the Storage and settings navigator,
 * ensures the base directory, reads the config, applies logging and makes the temporary and
 * language folders, throwing if any of these fails. run() builds the main view on the root page,
 * pushes the first page onto the undo manager, shows the window and runs the event loop until the
 * engine quits or a termination signal arrives. Every page change that enters or leaves a settings
 * page clears the component cache and calls handleUserProject.
 */
#include "vezed/System.h"

#include "vezed/TerminationSignals.h"

#include "vezed/AppVersion.h"
#include "vezed/Exceptions.h"
#include "vezed/Paths.h"

#include "common/Log.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>

#include <sstream>
#include <stdexcept>

namespace vezed {

namespace {

void createSubdirectory(const QString &path, const char *what)
{
    // Only the last path component is made: mkdir fails when a parent is missing, and that failure
    // is logged and thrown.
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
    if (word.empty()) {
        // A blank setting has no first word and is refused here; what a word naming no enumerator
        // gives depends on the enum's own stream operator.
        COMMON_THROW(common::OutOfRangeException, "Unknown string: ", word);
    }
    std::istringstream wordIn(word);
    Enum value{};
    wordIn >> value;
    return value;
}

} // namespace

System::System(int &argc, char **argv) : QGuiApplication(argc, argv)
{
    m_storage = QSharedPointer<Storage>::create();
    // Freed through deleteLater rather than delete when the last reference goes.
    m_settingsNavigator = QSharedPointer<SettingsNavigator>(new SettingsNavigator, &QObject::deleteLater);
    connect(&m_undoManager, &gui::UndoManager::beforeUrlChanged, this,
            [this](const QUrl &previous, const QUrl &next) { onBeforePageChanged(previous, next); });

    const QString configPath = getMainConfigFilePath();
    if (!createBaseDirectory()) {
        COMMON_THROW(VeZedException, "unable to create directory ", getBaseDirectoryPath().toStdString());
    }
    m_config = Config::create(configPath);
    // With full screen locked, a config that says windowed is corrected and saved at once.
    if (VeZED::getFullScreenLocked() && !m_config->getWndFullScreen()) {
        m_config->setWndFullScreen(true);
        m_config->saveSettings();
    }
    updateLogging();
    createSubdirectory(getTemporaryDirectoryPath(), "temporary");
    createSubdirectory(getLangDirectoryPath(), "language");
}

System::~System()
{
    // The log callback captures this and writes to m_veZED, so it is cleared before any member it
    // reaches goes away.
    common::Log::setCallback({});
    m_mainView.reset();
    m_settingsNavigator.reset();
    m_storage.reset();
    m_config.reset();
}

bool System::createBaseDirectory()
{
    return QDir().mkpath(getBaseDirectoryPath());
}

void System::updateLogging()
{
    common::Log::setThreshold(firstWordAs<common::LogLevel>(m_config->getLogLevel()));
    common::Log::setSink(firstWordAs<common::LogSink>(m_config->getLogSink()), m_config->getLogParam().toStdString());
    common::Log::setCallback(
        [this](common::LogLevel, const std::string &line) { m_veZED.setLastLogMsg(line.c_str()); });
}

bool System::handleUserProject(bool load)
{
    // Loading user projects joins with the profiles; until then there is nothing to load.
    (void)load;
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
    // Entering a settings page passes false and leaving one passes true; a move between two
    // settings pages passes false.
    handleUserProject(!entering);
}

int System::run()
{
    common::Log(common::LogLevel::Critical) << "vezed version:          " << VEZED_VERSION_TEXT
                                            << ", current path: " << QDir::currentPath().toStdString();
    m_mainView = QSharedPointer<gui::MainView>::create();
    connect(m_mainView->engine(), &QQmlEngine::quit, this, &QCoreApplication::quit);
    m_mainView->setResizeMode(QQuickView::SizeRootObjectToView);
    m_mainView->setSource(QUrl(QString::fromLatin1(VEZED_ROOT_PAGE)));

    const bool loaded = handleUserProject(true);
    if (!loaded) {
        // With no language chosen yet, the language page comes first; otherwise the profiles page.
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
    m_windowShown = true;

    // A service manager stops the panel with SIGTERM; leave the loop so everything is
    // destroyed in order, as when the window is closed.
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, this, [](int signalNumber) {
        common::Log(common::LogLevel::Info) << "termination signal " << signalNumber << " received, quitting";
        QCoreApplication::quit();
    });
    // exec() returns once quit() is called, by the engine or a termination signal; termination
    // goes out of scope afterwards.
    return exec();
}

} // namespace vezed
