#pragma once

#include "vezed/discovery/AppInfo.h"
#include "vezed/discovery/AppListModel.h"
#include "vezed/discovery/CycleLimits.h"
#include "vezed/discovery/ServicesListModel.h"
#include "vezed/projects/UserProjectListModel.h"
#include "vezed/support/ThreadHandOver.h"

#include <QObject>
#include <QSharedPointer>

#include <chrono>
#include <memory>

namespace vezed {
class Config;
namespace profiles {
class ProfileConfig;
}
} // namespace vezed

namespace vezed::discovery {

class ScanRun;
class ScanSettings;

// The engine of the automatic configuration page: while started, a worker thread discovers
// the server applications again and again, probes every service that speaks our protocol
// side by side (the login proof only to the application the operator picked, or to the one the
// profile was made for at the profile's address), fetches the descriptors of the projects each
// offers and hands each application to the user-interface thread as soon as its probe ends, and
// the whole list at the end of the cycle; there they are merged into the application list. The
// operator's selection (application, service, project) lives on that thread only.
class AppManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(vezed::discovery::AppListModel *apps READ getApps NOTIFY appsChanged)
    Q_PROPERTY(vezed::discovery::AppInfo *app READ getApp NOTIFY appChanged)
    Q_PROPERTY(vezed::discovery::ServiceInfo *svc READ getSvc NOTIFY svcChanged)
    Q_PROPERTY(vezed::discovery::ServicesListModel *appSrvcs READ getAppSrvcs NOTIFY appSrvcsChanged)
    Q_PROPERTY(vezed::UserProjectInfo *upi READ getUpi NOTIFY upiChanged)
    Q_PROPERTY(vezed::UserProjectListModel *srvcUpis READ getSrvcUpis NOTIFY srvcUpisChanged)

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
    // Returns at once: the worker gives up what it is doing and ends on its own, and nothing
    // it still finds is published.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void start();

    // Whether the last worker started has not ended yet, stopped or not.
    bool isWorkerRunning() const;

    // Taken from the next cycle on.
    void setCycleLimits(const CycleLimits &limits);

    // From a worker thread: emits updatedModel with one cycle's list.
    void publishCycle(const vezed::discovery::AppInfosPtr &appInfos);
    // From a worker thread: emits updatedApplications with applications just probed.
    void publishProbed(const vezed::discovery::AppInfosPtr &appInfos);

public slots:
    // Null switches discovery off from the next cycle on; a profile switches it on.
    void profileConfigChanged(const vezed::profiles::ProfileConfig *profile);
    void configChanged(vezed::Config *config);

signals:
    void appsChanged(vezed::discovery::AppListModel *apps);
    void appChanged(vezed::discovery::AppInfo *app);
    void svcChanged(vezed::discovery::ServiceInfo *svc);
    void appSrvcsChanged(vezed::discovery::ServicesListModel *appSrvcs);
    void upiChanged(vezed::UserProjectInfo *upi);
    void srvcUpisChanged(vezed::UserProjectListModel *srvcUpis);
    void appIdxChanged(int idx);
    void upiIdxChanged(int idx);
    // From the worker thread, once per cycle and never after stop() has returned (a list
    // already queued may still be merged); the list is not touched afterwards.
    void updatedModel(vezed::discovery::AppInfosPtr appInfos);
    // From the worker thread too, as soon as the probe of an application ends, so that one
    // slow service does not keep the others off the page; the same applications come again
    // in the cycle's list. Merged like it, never after stop() has returned.
    void updatedApplications(vezed::discovery::AppInfosPtr appInfos);
    void clearModel();

protected:
    void customEvent(QEvent *event) override;

private:
    // How long the program's end waits for a stopped worker, beyond the longest single wait it
    // can be in (an exchange or a discovery): a download notices the stop within a second.
    static constexpr std::chrono::milliseconds DESTRUCTION_MARGIN{2000};

    // A list from either signal, on this object's thread, in the order the lists were published.
    void onUpdatedModel(const vezed::discovery::AppInfosPtr &appInfo);
    void announceSelectedApplication();
    // The merge replaces the record of an application whose probe outcome changed; the
    // selection moves to the new record of the same application.
    void followSelectedApplication();

    // Shared with the workers, which may outlive this object.
    std::shared_ptr<ScanSettings> m_settings;
    AppListModel m_apps;
    ServicesListModel m_appSrvcs;
    UserProjectListModel m_srvcUpis;
    // The running worker's run; null while stopped.
    std::shared_ptr<ScanRun> m_run;
    QSharedPointer<AppInfo> m_app;
    QSharedPointer<ServiceInfo> m_svc;
    QSharedPointer<UserProjectInfo> m_upi;
    // The lists both signals carry, on their way to this object's thread. Last: goes first.
    ThreadHandOver<AppInfosPtr> m_handedOver;
};

// Of the applications that answered under one uid through the loopback network as well as
// through others, keeps only the loopback answers.
void keepLoopbackAnswers(QList<QSharedPointer<AppInfo>> &appInfos);

// Lets a probed application pick its best service and stamps it as seen now.
void finishApplication(AppInfo &app);

// keepLoopbackAnswers(), and finishApplication() for each application.
void filterApplications(QList<QSharedPointer<AppInfo>> &appInfos);

} // namespace vezed::discovery
