#pragma once

#include "vezed/discovery/AppManager.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/support/ApplicationContext.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

namespace vezedtest {

// The application object as the manager's constructor sees it: only the current profile.
class ContextApplication : public QCoreApplication, public vezed::ApplicationContext {
public:
    ContextApplication(int &argc, char **argv) : QCoreApplication(argc, argv) {}

    QSharedPointer<vezed::profiles::ProfileConfig> getCurrentProfileConfig() const override { return m_profile; }

    void setCurrentProfile(QSharedPointer<vezed::profiles::ProfileConfig> profile) { m_profile = std::move(profile); }

private:
    QSharedPointer<vezed::profiles::ProfileConfig> m_profile;
};

inline ContextApplication &contextApplication()
{
    return *dynamic_cast<ContextApplication *>(QCoreApplication::instance());
}

// Short time-outs keep every cycle well under a second and a half.
inline void fillProfile(vezed::profiles::ProfileConfig &profile, const QString &user, const QString &password,
                        const QString &queryPort, const QString &responsePort)
{
    profile.setDiscoveryQueryPort(queryPort);
    profile.setDiscoveryResponsePort(responsePort);
    profile.setDiscoveryCommunicationTimeout(300);
    profile.setVxServerCommunicationTimeout(2000);
    profile.setVxServerUserName(user);
    profile.setVxServerPassword(password);
}

// The lists the manager's worker published, received on the test's thread: the signal comes
// from the worker, and a spy connected directly would be written there while read here.
class PublishedLists : public QObject {
public:
    explicit PublishedLists(vezed::discovery::AppManager &manager)
    {
        connect(
            &manager, &vezed::discovery::AppManager::updatedModel, this,
            [this](const vezed::discovery::AppInfosPtr &apps) { m_lists.append(apps); }, Qt::QueuedConnection);
    }

    qsizetype count() const { return m_lists.size(); }
    vezed::discovery::AppInfosPtr first() const
    {
        return m_lists.isEmpty() ? vezed::discovery::AppInfosPtr() : m_lists.first();
    }
    vezed::discovery::AppInfosPtr last() const
    {
        return m_lists.isEmpty() ? vezed::discovery::AppInfosPtr() : m_lists.last();
    }

private:
    QList<vezed::discovery::AppInfosPtr> m_lists;
};

inline QSharedPointer<vezed::discovery::AppInfo> findByUid(const vezed::discovery::AppInfosPtr &apps,
                                                           const QString &uid)
{
    if (apps) {
        for (const auto &app : *apps) {
            if (app->getUid() == uid) {
                return app;
            }
        }
    }
    return {};
}

} // namespace vezedtest
