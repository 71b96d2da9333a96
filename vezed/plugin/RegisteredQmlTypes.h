#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The types VeZedPlugin::regTypes registers by hand, described for tools. Only moc reads this
// file: the build turns it into the qmltypes that qmllint and Qt Creator read next to the
// plugin, so the program's registration stays the one in regTypes. A type registered there
// and missing here shows up as unknown in the QML check.
namespace vezed::qmltooling {

#define VEZED_TOOLING_ELEMENT(CppType, QmlName)                                                                        \
    struct QmlName##Element {                                                                                          \
        Q_GADGET                                                                                                       \
        QML_FOREIGN(CppType)                                                                                           \
        QML_NAMED_ELEMENT(QmlName)                                                                                     \
    };

VEZED_TOOLING_ELEMENT(vezed::Config, Config)
VEZED_TOOLING_ELEMENT(vezed::profiles::ProfileConfig, ProfileConfig)
VEZED_TOOLING_ELEMENT(vezed::profiles::ProfilesManager, ProfilesManager)
VEZED_TOOLING_ELEMENT(vezed::profiles::ProfileListModel, ProfileListModel)
VEZED_TOOLING_ELEMENT(vezed::DownloadManager, DownloadManager)
VEZED_TOOLING_ELEMENT(vezed::PublisherKeyOffer, PublisherKeyOffer)
VEZED_TOOLING_ELEMENT(vezed::discovery::ServiceInfo, ServiceInfo)
VEZED_TOOLING_ELEMENT(vezed::discovery::AppInfo, AppInfo)
VEZED_TOOLING_ELEMENT(vezed::discovery::AppManager, AppManager)
VEZED_TOOLING_ELEMENT(vezed::discovery::AppListModel, AppListModel)
VEZED_TOOLING_ELEMENT(vezed::UserProjectInfo, UserProjectInfo)
VEZED_TOOLING_ELEMENT(vezed::UserProjectListModel, UserProjectListModel)
VEZED_TOOLING_ELEMENT(vezed::i18n::LangManager, LangManager)
VEZED_TOOLING_ELEMENT(vezed::i18n::LangListModel, LangListModel)
VEZED_TOOLING_ELEMENT(vezed::i18n::LangInfo, LangInfo)
VEZED_TOOLING_ELEMENT(vezed::UserProjectDownloader, UserProjectDownloader)
VEZED_TOOLING_ELEMENT(vezed::OperatorRosterEditor, OperatorRosterEditor)
VEZED_TOOLING_ELEMENT(vezed::JournalModel, JournalModel)

struct PublisherKeySingleton {
    Q_GADGET
    QML_FOREIGN(vezed::PublisherKey)
    QML_NAMED_ELEMENT(PublisherKey)
    QML_SINGLETON
};

struct ProfileFieldListSingleton {
    Q_GADGET
    QML_FOREIGN(vezed::profiles::ProfileFieldList)
    QML_NAMED_ELEMENT(ProfileFieldList)
    QML_SINGLETON
};

struct ConnectionOperations {
    Q_GADGET
    QML_FOREIGN(vezed::ConnectionOperation)
    QML_NAMED_ELEMENT(Connection)
    QML_UNCREATABLE("Connection only names the operations of the server connection")
};

} // namespace vezed::qmltooling
