/*
 * Drives discovery for the user interface. start() launches a detached worker thread that runs an
 * AppScanner over a fresh ScanRun and the shared ScanSettings, and stop() only flags the run. The
 * lists the worker publishes through the two signals go over direct connections into m_handedOver,
 * which delivers them through customEvent on this object's thread to onUpdatedModel for merging
 * into m_apps. The application, service and project selection cascades: choosing an outer level
 * first clears the inner ones and refreshes the dependent list models. The destructor stops the
 * run and hands it to OrphanedRuns, which waits for it when the application shuts down.
 */
#include "vezed/discovery/AppManager.h"

#include "vezed/discovery/AppScanner.h"
#include "vezed/discovery/OrphanedRuns.h"
#include "vezed/discovery/ScanRun.h"
#include "vezed/discovery/ScanSettings.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/settings/Config.h"
#include "vezed/support/ApplicationContext.h"

#include "common/Log.h"

#include <QQmlEngine>

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vezed::discovery {

namespace {

// A null service gives an empty list, so the project model empties whenever no service is
// selected.
QList<QSharedPointer<UserProjectInfo>> projectsOf(const QSharedPointer<ServiceInfo> &service)
{
    return service ? service->getRawUserProjectInfos() : QList<QSharedPointer<UserProjectInfo>>();
}

using common::Log;
using common::LogLevel;

const QString LOOPBACK_ADDRESS = QStringLiteral("127.0.0.1");

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

AppManager::AppManager(QObject *parent)
    : QObject(parent), m_settings(std::make_shared<ScanSettings>()),
      m_handedOver(this, [this](std::vector<AppInfosPtr> &lists) {
          // The hand-over may deliver several lists at once; they are merged in the order they
          // were published.
          for (const AppInfosPtr &list : lists) {
              onUpdatedModel(list);
          }
      })
{
    Log(LogLevel::Debug) << "AppManager::AppManager()";
    // Lets AppInfosPtr travel as a signal argument.
    qRegisterMetaType<AppInfosPtr>();
    // The models are members of this object, so QML must never take ownership of them and delete
    // them.
    QQmlEngine::setObjectOwnership(&m_apps, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_appSrvcs, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_srvcUpis, QQmlEngine::CppOwnership);
    // Direct on whichever thread emits (the worker's, or this one in tests): the hand-over
    // brings the list here.
    const auto handOver = [this](const AppInfosPtr &list) { m_handedOver.add(list); };
    connect(this, &AppManager::updatedModel, this, handOver, Qt::DirectConnection);
    connect(this, &AppManager::updatedApplications, this, handOver, Qt::DirectConnection);
    // Registers, once per process, the wait for adopted runs at application shutdown; later
    // managers add nothing.
    OrphanedRuns::waitAtTheEnd();
    // Without a current context or profile, the settings start with no profile, and the worker
    // skips its cycles until profileConfigChanged supplies one.
    if (ApplicationContext *context = ApplicationContext::current()) {
        if (const profiles::ProfileConfig *profile = context->getCurrentProfileConfig().data()) {
            m_settings->copyProfile(*profile);
        }
    }
}

AppManager::~AppManager()
{
    Log(LogLevel::Debug) << "AppManager::~AppManager()";
    if (m_run) {
        // Never waited for here: the manager goes on the user-interface thread (when the
        // program's state is reset, say), and the worker may be in a discovery for its whole
        // time-out, or still leaving an exchange or a download. The stop cuts it off from this
        // object; the program's end waits.
        m_run->stop();
        const ScanSettings::Values values = m_settings->values();
        // With a communication time-out of 5000 ms and a discovery time-out of 3000 ms, this gives
        // 5000 ms, plus the 2000 ms margin: 7000 ms. Negative time-outs are clamped to zero.
        const auto longestWait = std::chrono::milliseconds(
            std::max({values.profile.communicationTimeoutMs, values.profile.discoveryTimeoutMs, 0}));
        OrphanedRuns::adopt(std::move(m_run), longestWait + DESTRUCTION_MARGIN);
    }
    m_upi.reset();
    m_svc.reset();
    m_app.reset();
}

void AppManager::profileConfigChanged(const profiles::ProfileConfig *profile)
{
    m_settings->setProfile(profile);
}

void AppManager::configChanged(Config *config)
{
    // A null config is ignored and the language stays as it was.
    if (config == nullptr) {
        return;
    }
    m_settings->setLanguage(utf8(config->getCurrentLanguage()));
}

bool AppManager::isWorkerRunning() const
{
    // Also true for a stopped run whose worker has not yet called finish.
    return m_run && !m_run->finished();
}

void AppManager::setCycleLimits(const CycleLimits &limits)
{
    m_settings->setLimits(limits);
}

void AppManager::publishCycle(const AppInfosPtr &appInfos)
{
    emit updatedModel(appInfos);
}

void AppManager::publishProbed(const AppInfosPtr &appInfos)
{
    emit updatedApplications(appInfos);
}

void AppManager::customEvent(QEvent *event)
{
    if (!m_handedOver.handle(event)) {
        QObject::customEvent(event);
    }
}

void AppManager::start()
{
    // An unstopped run makes start a no-op. A stopped run that may still be finishing is replaced
    // and passed on as previous, so the new worker waits for it before it discovers anything.
    if (m_run && !m_run->stopped()) {
        return;
    }
    std::shared_ptr<ScanRun> previous = std::exchange(m_run, std::make_shared<ScanRun>(this));
    try {
        // Detached: stopping must never wait for a probe or a download under way. The worker
        // holds only what it shares with this object through the run and the settings.
        std::thread([scanner = AppScanner(m_settings, m_run, std::move(previous))]() mutable {
            scanner.run();
        }).detach();
    } catch (const std::system_error &e) {
        // If no thread can be created, the run is marked both stopped and finished, so
        // isWorkerRunning turns false and a later start tries again.
        Log(LogLevel::Error) << "AppManager: cannot start the discovery worker: " << e.what();
        m_run->stop();
        m_run->finish();
    }
}

void AppManager::stop()
{
    if (m_run) {
        m_run->stop();
    }
}

void AppManager::selectApplication(int idx)
{
    // The inner selections are cleared first, so their change signals fire before the application
    // changes.
    selectUserProject(-1);
    selectService(-1);
    const auto &apps = m_apps.getAppInfos();
    // Any index out of range, -1 included, deselects the application.
    const bool inRange = idx >= 0 && idx < apps.size();
    m_app = inRange ? apps.at(idx) : QSharedPointer<AppInfo>();
    announceSelectedApplication();
    // m_svc is null after selectService(-1), so this empties the project list.
    m_srvcUpis.updateModel(projectsOf(m_svc));
    m_appSrvcs.updateModel(m_app);
    emit appChanged(m_app.data());
    emit appIdxChanged(inRange ? idx : -1);
    // The best service is selected through its index in the services model, which in turn resets
    // the project list to that service's projects.
    if (m_app && m_app->getBestService() != nullptr) {
        selectService(m_appSrvcs.getServiceIdx(m_app->getBestService()));
    }
}

void AppManager::selectService(int idx)
{
    selectUserProject(-1);
    m_svc.reset();
    if (m_app) {
        const auto &services = m_app->getRawServiceInfos();
        // No application or an out-of-range index leaves no service selected.
        if (idx >= 0 && idx < services.size()) {
            m_svc = services.at(idx);
        }
    }
    m_srvcUpis.updateModel(projectsOf(m_svc));
    emit svcChanged(m_svc.data());
}

void AppManager::selectUserProject(int idx)
{
    m_upi.reset();
    if (m_svc) {
        const auto &projects = m_svc->getRawUserProjectInfos();
        if (idx >= 0 && idx < projects.size()) {
            m_upi = projects.at(idx);
        }
    }
    emit upiChanged(m_upi.data());
    // Reports -1 whenever no project is selected, including when idx was out of range.
    emit upiIdxChanged(m_upi ? idx : -1);
}

void AppManager::clearApplications()
{
    selectUserProject(-1);
    selectService(-1);
    m_app.reset();
    announceSelectedApplication();
    m_appSrvcs.updateModel(QSharedPointer<AppInfo>());
    m_srvcUpis.updateModel({});
    // The forced clear empties the application list after every selection has been dropped and
    // announced.
    m_apps.updateModel(AppInfosPtr(), true);
}

void AppManager::onUpdatedModel(const AppInfosPtr &appInfo)
{
    m_apps.updateModel(appInfo, false);
    // A list that arrives after stopping changes the list but not the choice: the pages that
    // follow may have built on it by then.
    if (m_run && !m_run->stopped()) {
        followSelectedApplication();
    }
}

void AppManager::announceSelectedApplication()
{
    // The worker reads this uid and address pair, in UTF-8, to decide which services may receive
    // the login proof; no selection passes nullopt.
    m_settings->select(m_app ? std::optional(std::pair(utf8(m_app->getUid()), utf8(m_app->getIp()))) : std::nullopt);
}

void AppManager::followSelectedApplication()
{
    if (!m_app) {
        return;
    }
    const auto &apps = m_apps.getAppInfos();
    // The selected record itself is still listed, so nothing moved.
    if (apps.contains(m_app)) {
        return;
    }
    // Matches on uid and address; with no match, m_app keeps pointing at a record that is no
    // longer listed.
    const auto same = std::find_if(apps.cbegin(), apps.cend(), [this](const QSharedPointer<AppInfo> &app) {
        return app->getUid() == m_app->getUid() && app->getIp() == m_app->getIp();
    });
    if (same != apps.cend()) {
        selectApplication(static_cast<int>(same - apps.cbegin()));
    }
}

void keepLoopbackAnswers(QList<QSharedPointer<AppInfo>> &appInfos)
{
    std::map<QString, bool> answeredOnLoopback;
    for (const QSharedPointer<AppInfo> &app : std::as_const(appInfos)) {
        // For example, a uid answered from the loopback address and from one other address maps to
        // true, so its other answer is removed. A uid answered from non-loopback addresses only
        // maps to false and keeps all of them.
        answeredOnLoopback[app->getUid()] |= app->getIp() == LOOPBACK_ADDRESS;
    }
    // Every uid was inserted by the loop above, so operator[] here never adds entries.
    appInfos.removeIf([&answeredOnLoopback](const QSharedPointer<AppInfo> &app) {
        return answeredOnLoopback[app->getUid()] && app->getIp() != LOOPBACK_ADDRESS;
    });
}

void finishApplication(AppInfo &app)
{
    app.updateBestService();
    app.updateTimeStamp();
}

void filterApplications(QList<QSharedPointer<AppInfo>> &appInfos)
{
    // Every application is finished before filtering, so answers that keepLoopbackAnswers then
    // removes are stamped too.
    for (const QSharedPointer<AppInfo> &app : std::as_const(appInfos)) {
        finishApplication(*app);
    }
    keepLoopbackAnswers(appInfos);
}

} // namespace vezed::discovery
