#include "vezed/app/VeZedPlugin.h"

#include "vezed/app/Startup.h"
#include "vezed/app/VeZED.h"
#include "vezed/connection/ConnectionOperation.h"
#include "vezed/connection/Variable.h"
#include "vezed/discovery/AppInfo.h"
#include "vezed/discovery/AppListModel.h"
#include "vezed/discovery/AppManager.h"
#include "vezed/discovery/ServiceInfo.h"
#include "vezed/discovery/ServicesListModel.h"
#include "vezed/download/DownloadManager.h"
#include "vezed/download/PackageExtractor.h"
#include "vezed/download/PublisherKey.h"
#include "vezed/download/PublisherKeyOffer.h"
#include "vezed/gui/FakeInputPanel.h"
#include "vezed/gui/UndoManager.h"
#include "vezed/i18n/LangInfo.h"
#include "vezed/i18n/LangListModel.h"
#include "vezed/i18n/LangManager.h"
#include "vezed/operators/JournalModel.h"
#include "vezed/operators/OperatorRosterEditor.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfileFieldList.h"
#include "vezed/profiles/ProfileListModel.h"
#include "vezed/profiles/ProfilesManager.h"
#include "vezed/projects/UserProjectDownloader.h"
#include "vezed/projects/UserProjectInfo.h"
#include "vezed/projects/UserProjectListModel.h"
#include "vezed/settings/Config.h"
#include "vezed/settings/SettingsNavigator.h"

#include "common/Log.h"

#include <QByteArray>
#include <QtQml>

// The build's generated registration of the module (module versions and the classes marked
// as QML elements). Referencing it keeps it linked into every program that registers the
// module, so the engine runs it when a page first imports "VeZED", and the program can export
// it. The reference must survive optimisation, which drops an unused constant.
void qml_register_types_VeZED();
[[gnu::used]] static void (*const generatedRegistration)() = &qml_register_types_VeZED;

namespace vezed {

void VeZedPlugin::regTypes(const char *uri, bool plugin)
{
    if (plugin) {
        common::Log::setSink(common::LogSink::None);
    }
    qmlRegisterType<VeZED>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "VeZED");
    qmlRegisterType<Config>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "Config");
    qmlRegisterType<profiles::ProfileConfig>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                             "ProfileConfig");
    qmlRegisterType<profiles::ProfilesManager>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                               "ProfilesManager");
    qmlRegisterType<profiles::ProfileListModel>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                                "ProfileListModel");
    qmlRegisterType<Variable>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "Variable");
    qmlRegisterType<DownloadManager>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "DownloadManager");
    qmlRegisterSingletonType<PublisherKey>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "PublisherKey",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * { return new PublisherKey; });
    qmlRegisterType<PublisherKeyOffer>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                       "PublisherKeyOffer");
    qmlRegisterSingletonType<profiles::ProfileFieldList>(
        uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "ProfileFieldList",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new profiles::ProfileFieldList; });
    qmlRegisterType<discovery::ServiceInfo>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "ServiceInfo");
    qmlRegisterType<discovery::AppInfo>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "AppInfo");
    qmlRegisterType<discovery::AppManager>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "AppManager");
    qmlRegisterType<discovery::AppListModel>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                             "AppListModel");
    qmlRegisterType<UserProjectInfo>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "UserProjectInfo");
    qmlRegisterType<UserProjectListModel>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                          "UserProjectListModel");
    qmlRegisterType<i18n::LangManager>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "LangManager");
    qmlRegisterType<i18n::LangListModel>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "LangListModel");
    qmlRegisterType<i18n::LangInfo>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "LangInfo");
    qmlRegisterType<UserProjectDownloader>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                           "UserProjectDownloader");
    qmlRegisterType<SettingsNavigator>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                       "SettingsNavigator");
    qmlRegisterType<OperatorRosterEditor>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR,
                                          "OperatorRosterEditor");
    qmlRegisterType<JournalModel>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "JournalModel");
    qmlRegisterType<gui::UndoManager>(uri, VEZED_MODULE_VERSION_MAJOR, VEZED_MODULE_VERSION_MINOR, "UndoManager");

    // Pages name the connection's operations (Connection.OPERATION_SET) when they read the
    // access rights it reports.
    qmlRegisterUncreatableMetaObject(ConnectionOperation::staticMetaObject, uri, VEZED_MODULE_VERSION_MAJOR,
                                     VEZED_MODULE_VERSION_MINOR, "Connection",
                                     QStringLiteral("Connection only names the operations of the server connection"));

    // The real keyboard's plugin brings its own InputPanel; without it pages get an empty one.
    if (qgetenv("QT_IM_MODULE") != QByteArray(VEZED_VIRTUAL_KEYBOARD_PLUGIN_NAME)) {
        qmlRegisterType<gui::FakeInputPanel>(VEZED_VIRTUAL_KEYBOARD_MODULE_NAME, 1, 0, "InputPanel");
    }
    qmlRegisterSingletonType(QUrl(QString::fromLatin1(VEZED_VX_QML_DEFS_SINGLETON)), uri, VEZED_MODULE_VERSION_MAJOR,
                             VEZED_MODULE_VERSION_MINOR, "VxQmlDefs");

    // The connection worker reports its operations to the status object through queued signals.
    qRegisterMetaType<ConnectionOperation::Operation>();
    // Extraction results come back from the extractor's own thread.
    qRegisterMetaType<PackageExtractor::ExtractStatus>("::vezed::PackageExtractor::ExtractStatus");
    // Application records reach QML as list properties and travel from the discovery worker
    // in queued signals; properties name the project record with its full namespace.
    qRegisterMetaType<QQmlListProperty<discovery::ServiceInfo>>();
    qRegisterMetaType<discovery::AppInfosPtr>();
    qRegisterMetaType<discovery::AppInfosPtr>("AppInfosPtr");
    qRegisterMetaType<UserProjectInfo *>("::vezed::UserProjectInfo*");
    qRegisterMetaType<UserProjectInfo *>("vezed::UserProjectInfo*");
    // The status object declares its manager with the fully qualified spelling; both that and
    // the plain name must resolve to the same pointer type.
    qRegisterMetaType<profiles::ProfilesManager *>("::vezed::profiles::ProfilesManager*");
    qRegisterMetaType<profiles::ProfilesManager *>();
    qRegisterMetaType<discovery::AppManager *>("::vezed::discovery::AppManager*");
    qRegisterMetaType<discovery::AppManager *>();
    qRegisterMetaType<i18n::LangManager *>("::vezed::i18n::LangManager*");
    qRegisterMetaType<i18n::LangManager *>();
    // What the application manager's properties hand to the wizard's pages.
    qRegisterMetaType<discovery::AppListModel *>();
    qRegisterMetaType<discovery::ServicesListModel *>();
    qRegisterMetaType<UserProjectListModel *>();
    qRegisterMetaType<discovery::AppInfo *>();
    qRegisterMetaType<discovery::ServiceInfo *>();
    qRegisterMetaType<i18n::LangListModel *>();
    qRegisterMetaType<i18n::LangInfo *>();
}

void VeZedPlugin::registerTypes(const char *uri)
{
    regTypes(uri, true);
}

} // namespace vezed
