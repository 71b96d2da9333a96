#include "vezed/discovery/AppScanner.h"

#include "vezed/discovery/AppManager.h"
#include "vezed/discovery/ServiceProbe.h"

#include "common/Log.h"
#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/api/Services.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace vezed::discovery {

namespace {

using common::Log;
using common::LogLevel;

// Ask every local network, and stop listening once the time-out counted from the start is
// over, however many answers keep coming.
constexpr unsigned int DISCOVERY_FLAGS = vxprotocol::v2::DCF_SHRINK_TIMEOUT | vxprotocol::v2::DCF_PER_INTERFACE;
constexpr std::chrono::seconds PAUSE{1};
// The pause is slept in steps, so a stopped worker ends soon rather than after the pause.
constexpr std::chrono::milliseconds PAUSE_STEP{50};

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

AppScanner::AppScanner(std::shared_ptr<ScanSettings> settings, std::shared_ptr<ScanRun> run,
                       std::shared_ptr<ScanRun> previous)
    : m_settings(std::move(settings)), m_run(std::move(run)), m_previous(std::move(previous))
{
}

void AppScanner::run()
{
    Log(LogLevel::Debug) << "AppManager::thread() started";
    if (m_previous) {
        while (!m_run->stopped() && !m_previous->waitFinished(PAUSE_STEP)) {
        }
        m_previous.reset();
    }
    while (!m_run->stopped()) {
        if (m_settings->hasProfile()) {
            try {
                runCycle();
            } catch (const std::exception &e) {
                Log(LogLevel::Warning) << "AppManager thread exception: " << e.what();
            } catch (...) {
                Log(LogLevel::Warning) << "AppManager thread unknown exception";
            }
        }
        for (auto slept = PAUSE_STEP * 0; slept < PAUSE && !m_run->stopped(); slept += PAUSE_STEP) {
            std::this_thread::sleep_for(PAUSE_STEP);
        }
    }
    Log(LogLevel::Debug) << "AppManager::thread() finished";
    m_run->finish();
}

void AppScanner::runCycle()
{
    const ScanSettings::Values values = m_settings->values();
    Dropped dropped;
    const AppInfosPtr appInfos = discover(values, dropped);
    probeServices(appInfos, values, dropped);
    if (dropped.any()) {
        Log(LogLevel::Warning) << "AppManager: cycle bounds reached, left out " << dropped.applications
                               << " applications, " << dropped.services << " services and " << dropped.descriptors
                               << " project descriptor addresses";
    }
    if (m_run->stopped()) {
        return;
    }
    filterApplications(*appInfos);
    m_run->publish(appInfos);
}

AppInfosPtr AppScanner::discover(const ScanSettings::Values &values, Dropped &dropped) const
{
    auto appInfos = AppInfosPtr::create();
    vxprotocol::v2::DiscoveryClient discovery(values.queryPort, values.responsePort,
                                              static_cast<unsigned long long>(std::max(values.discoveryTimeoutMs, 0)),
                                              DISCOVERY_FLAGS);
    Log(LogLevel::DebugLo) << "AppManager::thread() start disocvery";
    discovery.doDiscovery([&](vxprotocol::v2::DiscoveryInfo &&info) {
        Log(LogLevel::DebugLo) << "AppManager::thread() discovered: " << info.ip << " " << info.name << " " << info.type
                               << " " << info.version << " " << info.uid << " services: " << info.services.size();
        if (static_cast<std::size_t>(appInfos->size()) >= values.limits.applications) {
            ++dropped.applications;
            return !m_run->stopped();
        }
        if (info.services.size() > values.limits.servicesPerApplication) {
            dropped.services += info.services.size() - values.limits.servicesPerApplication;
            info.services.resize(values.limits.servicesPerApplication);
        }
        appInfos->append(QSharedPointer<AppInfo>::create(info));
        return !m_run->stopped();
    });
    Log(LogLevel::DebugLo) << "AppManager::thread() disocvery finished";
    return appInfos;
}

void AppScanner::probeServices(const AppInfosPtr &appInfos, const ScanSettings::Values &values, Dropped &dropped) const
{
    ServiceProbe::Settings probeSettings;
    probeSettings.serverTimeoutMs = values.serverTimeoutMs;
    probeSettings.userName = values.userName;
    probeSettings.passwordDigest = common::helpers::decrypt(values.encryptedPassword);
    probeSettings.language = values.language;
    probeSettings.limits = values.limits;
    probeSettings.stop = &m_run->stopFlag();
    const ServiceProbe probe(std::move(probeSettings));
    for (const QSharedPointer<AppInfo> &app : std::as_const(*appInfos)) {
        const std::string host = utf8(app->getIp());
        // Asked per application, so a choice the operator makes during the cycle counts at once.
        const bool mayProve = m_settings->mayProve(utf8(app->getUid()), host);
        for (const QSharedPointer<ServiceInfo> &service : app->getRawServiceInfos()) {
            if (m_run->stopped()) {
                return;
            }
            if (service->protocol() != QLatin1String(::api::SERVICE_VXPROTOCOL)) {
                continue;
            }
            // One device that cannot be reached or answers nonsense must not keep the others
            // off the list.
            try {
                dropped.descriptors += probe.probe(host, *service, mayProve);
            } catch (const std::exception &e) {
                Log(LogLevel::Warning) << "AppManager probe of " << host << ":" << utf8(service->getTcpPort())
                                       << " failed: " << e.what();
                service->updateCredentialsStatus(ServiceInfo::CS_UNREACHABLE);
            } catch (...) {
                Log(LogLevel::Warning) << "AppManager probe of " << host << ":" << utf8(service->getTcpPort())
                                       << " failed";
                service->updateCredentialsStatus(ServiceInfo::CS_UNREACHABLE);
            }
        }
    }
}

} // namespace vezed::discovery
