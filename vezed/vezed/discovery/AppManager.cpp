#include "vezed/discovery/AppManager.h"

#include "vezed/discovery/ServiceProbe.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/settings/Config.h"
#include "vezed/support/ApplicationContext.h"

#include "common/Log.h"
#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/api/Services.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include <QQmlEngine>

#include <chrono>
#include <exception>
#include <map>

namespace vezed::apps {

namespace {

using common::Log;
using common::LogLevel;

// Ask every local network, and stop listening once the time-out counted from the start is
// over, however many answers keep coming.
constexpr unsigned int DISCOVERY_FLAGS =
    vxprotocol::v2::DCF_SHRINK_TIMEOUT | vxprotocol::v2::DCF_PER_INTERFACE;
constexpr std::chrono::seconds PAUSE{1};
const QString LOOPBACK_ADDRESS = QStringLiteral("127.0.0.1");

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

AppManager::AppManager(QObject *parent) : QObject(parent)
{
    Log(LogLevel::Debug) << "AppManager::AppManager()";
    qRegisterMetaType<AppInfosPtr>();
    QQmlEngine::setObjectOwnership(&m_apps, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_appSrvcs, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_srvcUpis, QQmlEngine::CppOwnership);
    connect(this, &AppManager::updatedModel, this, &AppManager::onUpdatedModel, Qt::QueuedConnection);
    if (ApplicationContext *context = ApplicationContext::current()) {
        if (const profiles::ProfileConfig *profile = context->currentProfile()) {
            std::lock_guard lock(m_mutex);
            copyProfile(*profile);
        }
    }
}

AppManager::~AppManager()
{
    Log(LogLevel::Debug) << "AppManager::~AppManager()";
    stop();
    m_upi.reset();
    m_svc.reset();
    m_app.reset();
}

void AppManager::copyProfile(const profiles::ProfileConfig &profile)
{
    m_serverTimeout = profile.getVxServerCommunicationTimeout();
    m_discoveryTimeout = profile.getDiscoveryCommunicationTimeout();
    m_userName = utf8(profile.getVxServerUserName());
    m_encryptedPassword = utf8(profile.getVxServerEncryptedPassword());
    m_queryPort = utf8(profile.getDiscoveryQueryPort());
    m_responsePort = utf8(profile.getDiscoveryResponsePort());
}

void AppManager::profileConfigChanged(const profiles::ProfileConfig *profile)
{
    std::lock_guard lock(m_mutex);
    if (profile != nullptr) {
        copyProfile(*profile);
    }
    m_hasProfile = profile != nullptr;
}

void AppManager::configChanged(Config *config)
{
    if (config == nullptr) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_language = utf8(config->getCurrentLanguage());
}

void AppManager::start()
{
    if (!m_stop.load()) {
        return;
    }
    m_stop = false;
    m_thread = std::thread([this] { thread(); });
}

void AppManager::stop()
{
    if (m_stop.exchange(true)) {
        return;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void AppManager::selectApplication(int idx)
{
    selectUserProject(-1);
    selectService(-1);
    const auto &apps = m_apps.getAppInfos();
    const bool inRange = idx >= 0 && idx < apps.size();
    m_app = inRange ? apps.at(idx) : QSharedPointer<AppInfo>();
    m_srvcUpis.updateModel(m_svc);
    m_appSrvcs.updateModel(m_app);
    emit appChanged(m_app.data());
    emit appIdxChanged(inRange ? idx : -1);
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
        if (idx >= 0 && idx < services.size()) {
            m_svc = services.at(idx);
        }
    }
    m_srvcUpis.updateModel(m_svc);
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
    emit upiIdxChanged(m_upi ? idx : -1);
}

void AppManager::clearApplications()
{
    selectUserProject(-1);
    selectService(-1);
    m_app.reset();
    m_appSrvcs.updateModel(QSharedPointer<AppInfo>());
    m_srvcUpis.updateModel(QSharedPointer<ServiceInfo>());
    m_apps.updateModel(AppInfosPtr(), true);
}

void AppManager::onUpdatedModel(AppInfosPtr appInfo)
{
    m_apps.updateModel(appInfo, false);
}

void AppManager::thread()
{
    Log(LogLevel::Debug) << "AppManager::thread() started";
    while (!m_stop.load()) {
        if (m_hasProfile.load()) {
            try {
                runCycle();
            } catch (const std::exception &e) {
                Log(LogLevel::Warning) << "AppManager thread exception: " << e.what();
            } catch (...) {
                Log(LogLevel::Warning) << "AppManager thread unknown exception";
            }
        }
        std::this_thread::sleep_for(PAUSE);
    }
    Log(LogLevel::Debug) << "AppManager::thread() finished";
}

void AppManager::runCycle()
{
    auto appInfos = AppInfosPtr::create();
    ServiceProbe::Settings probeSettings;
    std::string queryPort;
    std::string responsePort;
    int discoveryTimeout = 0;
    {
        std::lock_guard lock(m_mutex);
        probeSettings.serverTimeoutMs = m_serverTimeout;
        queryPort = m_queryPort;
        responsePort = m_responsePort;
        discoveryTimeout = m_discoveryTimeout;
        probeSettings.userName = m_userName;
        probeSettings.passwordDigest = common::helpers::decrypt(m_encryptedPassword);
        probeSettings.language = m_language;
    }

    vxprotocol::v2::DiscoveryClient discovery(queryPort, responsePort,
                                              static_cast<unsigned long long>(std::max(discoveryTimeout, 0)),
                                              DISCOVERY_FLAGS);
    Log(LogLevel::DebugLo) << "AppManager::thread() start disocvery";
    discovery.doDiscovery([&appInfos](vxprotocol::v2::DiscoveryInfo &&info) {
        Log(LogLevel::DebugLo) << "AppManager::thread() discovered: " << info.ip << " " << info.name << " "
                               << info.type << " " << info.version << " " << info.uid
                               << " services: " << info.services.size();
        appInfos->append(QSharedPointer<AppInfo>::create(info));
        return true;
    });
    Log(LogLevel::DebugLo) << "AppManager::thread() disocvery finished";

    const ServiceProbe probe(std::move(probeSettings));
    for (const QSharedPointer<AppInfo> &app : std::as_const(*appInfos)) {
        const std::string host = utf8(app->getIp());
        for (const QSharedPointer<ServiceInfo> &service : app->getRawServiceInfos()) {
            if (service->protocol() == QLatin1String(::api::SERVICE_VXPROTOCOL)) {
                probe.probe(host, *service);
            }
        }
    }
    filterApplications(*appInfos);
    emit updatedModel(appInfos);
}

void filterApplications(QList<QSharedPointer<AppInfo>> &appInfos)
{
    std::map<QString, QList<QSharedPointer<AppInfo>>> groups;
    for (const QSharedPointer<AppInfo> &app : std::as_const(appInfos)) {
        groups[app->getUid()].append(app);
        app->updateBestService();
        app->updateTimeStamp();
    }
    for (const auto &[uid, group] : groups) {
        const bool answeredOnLoopback = std::any_of(group.begin(), group.end(), [](const QSharedPointer<AppInfo> &app) {
            return app->getIp() == LOOPBACK_ADDRESS;
        });
        if (!answeredOnLoopback) {
            continue;
        }
        appInfos.removeIf([&uid](const QSharedPointer<AppInfo> &app) {
            return app->getUid() == uid && app->getIp() != LOOPBACK_ADDRESS;
        });
    }
}

} // namespace vezed::apps
