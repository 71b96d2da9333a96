#pragma once

#include "vezed/app/VeZED.h"
#include "vezed/connection/Connection.h"
#include "vezed/connection/Storage.h"
#include "vezed/gui/MainView.h"
#include "vezed/gui/UndoManager.h"
#include "vezed/operators/OperatorSession.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/settings/Config.h"
#include "vezed/settings/SettingsNavigator.h"
#include "vezed/support/ApplicationContext.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSharedPointer>
#include <QTranslator>
#include <QUrl>

namespace vezed {

// The application object: owns every long-lived object of the program and wires them. Only
// the program's top knows it; pages and QML elements reach what they need through the
// ApplicationContext it implements, other classes get it passed in.
class System : public QGuiApplication, public ApplicationContext {
    Q_OBJECT

public:
    System(int &argc, char **argv);
    ~System() override;

    // Shows the first page and runs the event loop; returns its result.
    int run();

    // ApplicationContext: the program provides every object.
    VeZED *getVeZED() override { return &m_veZED; }
    gui::UndoManager *getUndoManager() override { return &m_undoManager; }
    QSharedPointer<Config> getConfig() const override { return m_config; }
    // The profile whose project is loaded; null while none is (projects are not loaded yet).
    QSharedPointer<profiles::ProfileConfig> getCurrentProfileConfig() const override { return m_currentProfile; }
    QSharedPointer<Storage> getStorage() const override { return m_storage; }
    QSharedPointer<SettingsNavigator> getSettingsNavigator() const override { return m_settingsNavigator; }
    QQmlEngine *getQmlEngine() override { return &m_qmlEngine; }
    // The operators' session decides.
    QString operatorActionRefusal(OperatorAction action, int neededRole) override
    {
        return m_operatorSession.refusal(action, neededRole);
    }
    OperatorSession *getOperatorSession() override { return &m_operatorSession; }
    std::optional<QString> operatorWritingNow() override { return m_operatorSession.operatorWritingNow(); }
    void journalOperatorWrite(const OperatorWriteRecord &record) override { m_operatorSession.journalWrite(record); }
    void journalOperatorAction(const QString &kind, const QList<QPair<QString, QString>> &fields,
                               std::function<void()> then) override
    {
        m_operatorSession.journalAction(kind, fields, std::move(then));
    }

    QSharedPointer<gui::MainView> getMainView() const { return m_mainView; }
    bool isWindowShown() const { return m_windowShown; }

    // Applies the settings to the log; throws when they name an unknown level or sink.
    void updateLogging();

    // false: tears a loaded project down and returns true; true: tears down, then loads the
    // current profile's project and returns whether one was loaded. A freshly installed
    // project that does not load gives way to the one it replaced, when that is still kept.
    bool handleUserProject(bool load);

    void onBeforePageChanged(const QUrl &previous, const QUrl &next);

    static bool createBaseDirectory();

private slots:
    // The page loader's status: the project's main page shown keeps the new project for good;
    // one that failed brings the previous project back.
    void onPageStatusChanged();

private:
    bool loadUserProject();
    // Puts the project the last update replaced back in place of the current profile's one;
    // false when there is none.
    bool bringBackPreviousProject(const char *what);
    void watchPageLoader();
    // As updateLogging(), but settings it cannot apply leave the log as it is, with a warning.
    void applyChangedLogSettings();
    void tearDownUserProject();
    // Everything of the loaded project; the application's translator stays.
    void tearDownLoadedProject();
    // Loads `language` from `dir` in place of the translator `held` keeps; a failure is logged
    // as `whose` ("" for the application's, "user project ") translator's and leaves none held.
    bool installHeldTranslator(QSharedPointer<QTranslator> &held, const QString &language, const QString &dir,
                               const char *whose);
    void removeHeldTranslator(QSharedPointer<QTranslator> &held);
    void installApplicationTranslator(const QString &language);
    void switchApplicationLanguage(const QString &language);
    void installProjectTranslator(const QString &language, const QString &dir);
    void connectProject(Connection &connection);
    void createGlobalData(const profiles::ProfileConfig &profile);
    void adjustShownWindow();
    // With operators: the session that decides who may act, its idle time from the settings,
    // and the settings wizard kept from who may not open it.
    void startOperatorSession();
    void applyJournalSettings();

    // The one QML engine: the main view's pages run in it and the settings documents are read
    // with it. Declared first among the members so that it goes last.
    QQmlEngine m_qmlEngine;
    QSharedPointer<Config> m_config;
    QSharedPointer<profiles::ProfileConfig> m_currentProfile;
    QSharedPointer<Storage> m_storage;
    // Before the status object, which shows it: goes after it.
    OperatorSession m_operatorSession;
    VeZED m_veZED;
    gui::UndoManager m_undoManager;
    QSharedPointer<SettingsNavigator> m_settingsNavigator;
    QSharedPointer<gui::MainView> m_mainView;
    bool m_windowShown = false;
    // The loaded user project; all null while none is loaded (the application translator
    // follows the language on every load or tear-down).
    QSharedPointer<Connection> m_connection;
    QSharedPointer<QTranslator> m_appTranslator;
    QSharedPointer<QTranslator> m_projectTranslator;
    QSharedPointer<QQmlComponent> m_globalDataComponent;
    QSharedPointer<QQuickItem> m_globalDataItem;
};

} // namespace vezed
