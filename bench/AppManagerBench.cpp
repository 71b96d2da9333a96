// One cycle of the application manager (discovery, the credentials question and project-variable
// exchange of every service, and the download of two project descriptors per service) with
// 16 simulators answering, against a bare discovery with the same time-out: the probes and
// downloads of a full network should add little to the time the discovery must wait anyway.
// Broadcasts, so it runs only inside run-in-netns.
#include "NetnsGuard.h"
#include "Simulator.h"
#include "UpdateServer.h"

#include "vezed/discovery/AppManager.h"
#include "vezed/profiles/ProfileConfig.h"

#include "common/Log.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include "support/RatioReporter.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int SIMULATORS = 16;
constexpr int DISCOVERY_TIMEOUT_MS = 1000;
constexpr std::uint16_t QUERY_PORT = 2505;
const char *const RESPONSE_PORT = "2506";

using Clock = std::chrono::steady_clock;

struct Plant {
    Plant() : updates(VEZED_UPDATE_TREE, "127.0.0.1", 0)
    {
        updates.start();
        const std::string descriptor =
            "http://127.0.0.1:" + std::to_string(updates.port()) + "/projects/demo-5.1.2.xml";
        for (int i = 0; i < SIMULATORS; ++i) {
            vezudesim::SimConfig config;
            config.port = 0;
            config.demo = false;
            config.discoveryPort = QUERY_PORT;
            config.uid = "bench-" + std::to_string(i);
            // Without a login: a proof goes only to the server the operator chose, and the
            // other servers of a scan would stop at their salt, doing none of the work measured.
            config.credentials = vezudesim::parseCredentialsMode("disabled");
            config.projectUrls = descriptor + "|" + descriptor;
            simulators.push_back(std::make_unique<vezudesim::Simulator>(config));
            simulators.back()->start();
        }
    }

    vezudesim::UpdateServer updates;
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
};

std::unique_ptr<Plant> g_plant;

void BM_AppManagerCycle(benchmark::State &state)
{
    vezed::profiles::ProfileConfig profile;
    profile.setDiscoveryQueryPort(QString::number(QUERY_PORT));
    profile.setDiscoveryResponsePort(RESPONSE_PORT);
    profile.setDiscoveryCommunicationTimeout(DISCOVERY_TIMEOUT_MS);
    profile.setVxServerCommunicationTimeout(2000);
    profile.setVxServerUserName("op");
    profile.setVxServerPassword("secret");
    std::size_t listed = 0;
    for (auto _ : state) {
        vezed::apps::AppManager manager;
        manager.profileConfigChanged(&profile);
        std::mutex mutex;
        std::condition_variable done;
        bool published = false;
        // The moment the worker hands its list over ends the cycle; the pause after it is not
        // part of the work.
        QObject::connect(
            &manager, &vezed::apps::AppManager::updatedModel, &manager,
            [&](const vezed::apps::AppInfosPtr &apps) {
                std::lock_guard lock(mutex);
                listed = apps ? static_cast<std::size_t>(apps->size()) : 0;
                published = true;
                done.notify_all();
            },
            Qt::DirectConnection);
        const auto start = Clock::now();
        manager.start();
        std::unique_lock lock(mutex);
        done.wait(lock, [&published] { return published; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        lock.unlock();
        manager.stop();
    }
    if (listed != SIMULATORS) {
        state.SkipWithError("not every simulator was listed");
    }
}

void BM_BareDiscovery(benchmark::State &state)
{
    std::size_t answers = 0;
    for (auto _ : state) {
        vxprotocol::v2::DiscoveryClient client(std::to_string(QUERY_PORT), RESPONSE_PORT, DISCOVERY_TIMEOUT_MS,
                                               vxprotocol::v2::DCF_SHRINK_TIMEOUT | vxprotocol::v2::DCF_PER_INTERFACE);
        answers = 0;
        const auto start = Clock::now();
        client.doDiscovery([&answers](vxprotocol::v2::DiscoveryInfo &&) {
            ++answers;
            return true;
        });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (answers != SIMULATORS) {
        state.SkipWithError("not every simulator answered");
    }
}

BENCHMARK(BM_AppManagerCycle)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDiscovery)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const std::string others = vezedtest::otherInterfacesUp();
    if (!others.empty()) {
        std::fprintf(stderr, "refusing to broadcast: interfaces up besides loopback: %s; run through run-in-netns\n",
                     others.c_str());
        return 1;
    }
    QCoreApplication application(argc, argv);
    common::Log::setSink(common::LogSink::None);
    common::Log::setThreshold(common::LogLevel::Critical);
    g_plant = std::make_unique<Plant>();
    const int status = vezedbench::runRatioBenchmarks(argc, argv, {{"BM_AppManagerCycle", "BM_BareDiscovery", 1.2}});
    g_plant.reset();
    return status;
}
