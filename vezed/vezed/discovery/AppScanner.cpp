#include "vezed/discovery/AppScanner.h"

#include "vezed/discovery/AppManager.h"
#include "vezed/discovery/ServiceProbe.h"
#include "vezed/discovery/SharedWork.h"

#include "common/Log.h"
#include "common/StoppedException.h"
#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/api/Services.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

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
    // Known before any probe: an answer that is dropped is not asked anything.
    keepLoopbackAnswers(*appInfos);
    probeServices(appInfos, values, dropped);
    if (dropped.any()) {
        Log(LogLevel::Warning) << "AppManager: cycle bounds reached, left out " << dropped.applications
                               << " applications, " << dropped.services << " services and " << dropped.descriptors
                               << " project descriptor addresses";
    }
    if (m_run->stopped()) {
        return;
    }
    // Every application was finished as its probe ended, and is not touched again here: the
    // user-interface thread may hold it already.
    m_run->publish(appInfos);
}

AppInfosPtr AppScanner::discover(const ScanSettings::Values &values, Dropped &dropped) const
{
    auto appInfos = AppInfosPtr::create();
    vxprotocol::v2::DiscoveryClient discovery(
        values.profile.discoveryQueryPort.toStdString(), values.profile.discoveryResponsePort.toStdString(),
        static_cast<unsigned long long>(std::max(values.profile.discoveryTimeoutMs, 0)), DISCOVERY_FLAGS);
    // Kept as written: docs/kept-texts.md.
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
    // Kept as written: docs/kept-texts.md.
    Log(LogLevel::DebugLo) << "AppManager::thread() disocvery finished";
    return appInfos;
}

void AppScanner::probeServices(const AppInfosPtr &appInfos, const ScanSettings::Values &values, Dropped &dropped) const
{
    ServiceProbe::Settings probeSettings;
    probeSettings.serverTimeoutMs = values.profile.communicationTimeoutMs;
    probeSettings.userName = values.profile.userName.toUtf8().toStdString();
    probeSettings.passwordDigest = common::helpers::decrypt(values.profile.encryptedPassword.toUtf8().toStdString());
    probeSettings.language = values.language;
    probeSettings.limits = values.limits;
    probeSettings.stop = &m_run->stopFlag();
    const ServiceProbe probe(std::move(probeSettings));

    // One task per protocol service; each application counts down the tasks it still waits
    // for, and whichever task ends last publishes it.
    struct Task {
        qsizetype app;
        ServiceInfo *service;
    };
    std::vector<Task> tasks;
    const auto waiting = std::make_unique<std::atomic<std::size_t>[]>(static_cast<std::size_t>(appInfos->size()));
    for (qsizetype i = 0; i < appInfos->size(); ++i) {
        std::size_t count = 0;
        for (const QSharedPointer<ServiceInfo> &service : appInfos->at(i)->getRawServiceInfos()) {
            if (service->protocol() == QLatin1String(::api::SERVICE_VXPROTOCOL)) {
                tasks.push_back({i, service.data()});
                ++count;
            }
        }
        waiting[static_cast<std::size_t>(i)] = count;
        if (count == 0) {
            publishProbed(appInfos->at(i));
        }
    }
    std::atomic<std::size_t> descriptors{0};
    shareWork(
        tasks.size(), values.limits.probeThreads,
        [&](std::size_t t) {
            const Task &task = tasks[t];
            const QSharedPointer<AppInfo> &app = appInfos->at(task.app);
            descriptors += probeService(probe, *app, *task.service);
            // The last one sees every other service's outcome.
            if (waiting[static_cast<std::size_t>(task.app)].fetch_sub(1, std::memory_order_acq_rel) == 1) {
                publishProbed(app);
            }
        },
        [this] { return !m_run->stopped(); });
    dropped.descriptors += descriptors.load();
}

std::size_t AppScanner::probeService(const ServiceProbe &probe, const AppInfo &app, ServiceInfo &service) const
{
    const std::string host = utf8(app.getIp());
    const std::string port = utf8(service.getTcpPort());
    // Asked per service, so a choice the operator makes during the cycle counts at once.
    const bool mayProve = m_settings->mayProve(utf8(app.getUid()), host, port);
    // One device that cannot be reached or answers nonsense must not keep the others off the list.
    try {
        return probe.probe(host, service, mayProve);
    } catch (const common::StoppedException &e) {
        // Given up, no fault of the service's; nothing of this cycle is published any more.
        Log(LogLevel::Debug) << "AppManager probe of " << host << ":" << port << " stopped: " << e.what();
    } catch (const std::exception &e) {
        Log(LogLevel::Warning) << "AppManager probe of " << host << ":" << port << " failed: " << e.what();
    } catch (...) {
        Log(LogLevel::Warning) << "AppManager probe of " << host << ":" << port << " failed";
    }
    service.updateCredentialsStatus(ServiceInfo::CS_UNREACHABLE);
    return 0;
}

void AppScanner::publishProbed(const QSharedPointer<AppInfo> &app) const
{
    if (m_run->stopped()) {
        return;
    }
    finishApplication(*app);
    auto probed = AppInfosPtr::create();
    probed->append(app);
    m_run->publishProbed(probed);
}

} // namespace vezed::discovery
