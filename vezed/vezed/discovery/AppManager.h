#pragma once

#include "vezed/discovery/AppInfo.h"
#include "vezed/discovery/AppListModel.h"
#include "vezed/discovery/ServicesListModel.h"
#include "vezed/discovery/UserProjectListModel.h"

#include <QObject>
#include <QSharedPointer>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace vezed {
class Config;
namespace profiles {
class ProfileConfig;
}
} // namespace vezed

namespace vezed::apps {

// The engine of the automatic configuration page: while started, a worker thread discovers
// the server applications again and again, probes every service that speaks our protocol
// with the profile's credentials, fetches the descriptors of the projects each offers and
// hands the result to the user-interface thread, where it is merged into the application
// list. The operator's selection (application, service, project) lives on that thread only.
class AppManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(vezed::apps::AppListModel *apps READ getApps NOTIFY appsChanged)
    Q_PROPERTY(vezed::apps::AppInfo *app READ getApp NOTIFY appChanged)
    Q_PROPERTY(vezed::apps::ServiceInfo *svc READ getSvc NOTIFY svcChanged)
    Q_PROPERTY(vezed::apps::ServicesListModel *appSrvcs READ getAppSrvcs NOTIFY appSrvcsChanged)
    Q_PROPERTY(vezed::apps::UserProjectInfo *upi READ getUpi NOTIFY upiChanged)
    Q_PROPERTY(vezed::apps::UserProjectListModel *srvcUpis READ getSrvcUpis NOTIFY srvcUpisChanged)

public:
    explicit AppManager(QObject *parent = nullptr);
    ~AppManager() override;

    AppManager(const AppManager &) = delete;
    AppManager &operator=(const AppManager &) = delete;

    AppListModel *getApps() { return &m_apps; }
    AppInfo *getApp() const { return m_app.data(); }
    ServiceInfo *getSvc() const { return m_svc.data(); }
    ServicesListModel *getAppSrvcs() { return &m_appSrvcs; }
    UserProjectInfo *getUpi() const { return m_upi.data(); }
    UserProjectListModel *getSrvcUpis() { return &m_srvcUpis; }

    Q_INVOKABLE void selectApplication(int idx);
    Q_INVOKABLE void selectService(int idx);
    Q_INVOKABLE void selectUserProject(int idx);
    Q_INVOKABLE void clearApplications();
    // Blocks until the cycle under way (discovery, probes, downloads and the pause) is over.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void start();

public slots:
    // Null switches discovery off from the next cycle on; a profile switches it on.
    void profileConfigChanged(const vezed::profiles::ProfileConfig *profile);
    void configChanged(vezed::Config *config);

signals:
    void appsChanged(vezed::apps::AppListModel *apps);
    void appChanged(vezed::apps::AppInfo *app);
    void svcChanged(vezed::apps::ServiceInfo *svc);
    void appSrvcsChanged(vezed::apps::ServicesListModel *appSrvcs);
    void upiChanged(vezed::apps::UserProjectInfo *upi);
    void srvcUpisChanged(vezed::apps::UserProjectListModel *srvcUpis);
    void appIdxChanged(int idx);
    void upiIdxChanged(int idx);
    // From the worker thread, once per successful cycle; the list is not touched afterwards.
    void updatedModel(vezed::apps::AppInfosPtr appInfos);
    void clearModel();

private slots:
    void onUpdatedModel(vezed::apps::AppInfosPtr appInfo);

private:
    void copyProfile(const profiles::ProfileConfig &profile);
    void thread();
    void runCycle();

    int m_serverTimeout = 0;
    int m_discoveryTimeout = 0;
    std::atomic<bool> m_hasProfile{false};
    std::mutex m_mutex;
    std::string m_userName;
    std::string m_encryptedPassword;
    std::string m_queryPort;
    std::string m_responsePort;
    std::string m_language;
    AppListModel m_apps;
    ServicesListModel m_appSrvcs;
    UserProjectListModel m_srvcUpis;
    std::atomic<bool> m_stop{true};
    std::thread m_thread;
    QSharedPointer<AppInfo> m_app;
    QSharedPointer<ServiceInfo> m_svc;
    QSharedPointer<UserProjectInfo> m_upi;
};

// Of the applications that answered under one uid through the loopback network as well as
// through others, keeps only the loopback answers; also lets each pick its best service and
// stamps it as seen now.
void filterApplications(QList<QSharedPointer<AppInfo>> &appInfos);

} // namespace vezed::apps
