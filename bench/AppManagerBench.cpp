// One cycle of the application manager (discovery, the credentials question and project-variable
// exchange of every service, and the download of two project descriptors per service) with
// 16 simulators answering, against the least such a cycle must do: a bare discovery with the
// same time-out, then the same descriptors fetched with the bare downloader, the two of each
// service side by side and the services one after another, as the manager is built to.
// The update server stalls every descriptor response, so each lost bit of concurrency costs
// a stall per descriptor: downloads made one after another would take 16 stalls more, seconds
// beyond the limit. Both sides are timed from just before their worker thread starts, so
// thread start and client set-up count on both.
// Broadcasts, so it runs only inside run-in-netns.
#include "NetnsGuard.h"
#include "Simulator.h"
#include "UpdateFaults.h"
#include "UpdateServer.h"

#include "vezed/discovery/AppManager.h"
#include "vezed/profiles/ProfileConfig.h"

#include "common/Log.h"
#include "common/utils/Curl.h"
#include "common/utils/FileDownloader.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include "support/RatioReporter.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int SIMULATORS = 16;
constexpr int DESCRIPTORS_PER_SERVICE = 2;
constexpr int DISCOVERY_TIMEOUT_MS = 1000;
constexpr int SERVER_TIMEOUT_MS = 2000;
constexpr std::uint16_t QUERY_PORT = 2505;
const char *const RESPONSE_PORT = "2506";

using Clock = std::chrono::steady_clock;

bool smokeRun()
{
    const char *smoke = std::getenv("VEZED_BENCH_SMOKE");
    return smoke != nullptr && std::string(smoke) == "1";
}

// Each descriptor response stops after its head for this long: a cycle then takes the
// discovery time-out and 16 stalls (one per service), one whose downloads lost their
// concurrency 32. A smoke run stalls briefly, proving only that the pairs run.
std::chrono::milliseconds descriptorStall()
{
    return std::chrono::milliseconds(smokeRun() ? 20 : 150);
}

vezudesim::UpdateFaults stallingResponses()
{
    vezudesim::UpdateFaults faults;
    faults.stallAfterBytes = 0;
    faults.stallFor = descriptorStall();
    return faults;
}

struct Plant {
    Plant() : updates(VEZED_UPDATE_TREE, "127.0.0.1", 0, stallingResponses())
    {
        updates.start();
        descriptor = updates.url("/projects/demo-5.1.2.xml");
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
    std::string descriptor;
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
};

std::unique_ptr<Plant> g_plant;

// Checked after each side: every descriptor of every service went through the stalling server.
void checkDescriptorsFetched(benchmark::State &state, std::uint64_t responses)
{
    const auto expected = static_cast<std::uint64_t>(state.iterations()) * SIMULATORS * DESCRIPTORS_PER_SERVICE;
    if (responses != expected) {
        state.SkipWithError(("the update server answered " + std::to_string(responses) + " descriptor requests, not " +
                             std::to_string(expected))
                                .c_str());
    }
}

void BM_AppManagerCycle(benchmark::State &state)
{
    vezed::profiles::ProfileConfig profile;
    profile.setDiscoveryQueryPort(QString::number(QUERY_PORT));
    profile.setDiscoveryResponsePort(RESPONSE_PORT);
    profile.setDiscoveryCommunicationTimeout(DISCOVERY_TIMEOUT_MS);
    profile.setVxServerCommunicationTimeout(SERVER_TIMEOUT_MS);
    profile.setVxServerUserName("op");
    profile.setVxServerPassword("secret");
    std::size_t listed = 0;
    const std::uint64_t responsesBefore = g_plant->updates.responses();
    for (auto _ : state) {
        vezed::discovery::AppManager manager;
        manager.profileConfigChanged(&profile);
        std::mutex mutex;
        std::condition_variable done;
        bool published = false;
        // The moment the worker hands its list over ends the cycle; the pause after it is not
        // part of the work.
        QObject::connect(
            &manager, &vezed::discovery::AppManager::updatedModel, &manager,
            [&](const vezed::discovery::AppInfosPtr &apps) {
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
        // The manager's destruction waits for the worker, so no cycle overlaps the next.
        manager.stop();
    }
    if (listed != SIMULATORS) {
        state.SkipWithError("not every simulator was listed");
        return;
    }
    checkDescriptorsFetched(state, g_plant->updates.responses() - responsesBefore);
}

// One descriptor with the transfer library and nothing else: no limits, no progress check.
bool fetch(const std::string &url)
{
    try {
        std::string text;
        common::utils::FileDownloader downloader(
            url,
            [&text](const char *data, std::uint64_t size) {
                text.append(data, size);
                return size;
            },
            {}, SERVER_TIMEOUT_MS / 1000);
        downloader.download();
        return !text.empty();
    } catch (const std::exception &) {
        return false;
    }
}

// The baseline's worker: discovery, then per answer its descriptors side by side (one on a
// helper thread, one here), answers one after another. Returns the descriptors fetched.
int discoverAndFetch(const std::string &descriptor, std::size_t &answers)
{
    vxprotocol::v2::DiscoveryClient client(std::to_string(QUERY_PORT), RESPONSE_PORT, DISCOVERY_TIMEOUT_MS,
                                           vxprotocol::v2::DCF_SHRINK_TIMEOUT | vxprotocol::v2::DCF_PER_INTERFACE);
    answers = 0;
    client.doDiscovery([&answers](vxprotocol::v2::DiscoveryInfo &&) {
        ++answers;
        return true;
    });
    std::atomic<int> fetched{0};
    for (std::size_t i = 0; i < answers; ++i) {
        std::vector<std::thread> helpers;
        for (int k = 1; k < DESCRIPTORS_PER_SERVICE; ++k) {
            helpers.emplace_back([&] { fetched += fetch(descriptor) ? 1 : 0; });
        }
        fetched += fetch(descriptor) ? 1 : 0;
        for (std::thread &helper : helpers) {
            helper.join();
        }
    }
    return fetched;
}

void BM_BareDiscoveryAndDownloads(benchmark::State &state)
{
    std::size_t answers = 0;
    int fetched = 0;
    const std::uint64_t responsesBefore = g_plant->updates.responses();
    for (auto _ : state) {
        const auto start = Clock::now();
        std::thread worker([&] { fetched = discoverAndFetch(g_plant->descriptor, answers); });
        worker.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (answers != SIMULATORS || fetched != SIMULATORS * DESCRIPTORS_PER_SERVICE) {
        state.SkipWithError("not every simulator answered, or a descriptor was not fetched");
        return;
    }
    checkDescriptorsFetched(state, g_plant->updates.responses() - responsesBefore);
}

BENCHMARK(BM_AppManagerCycle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDiscoveryAndDownloads)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    // Descriptors are fetched on several threads at once, as in the program.
    const common::utils::Curl curl(common::utils::CF_CURL_GLOBAL_ALL);
    g_plant = std::make_unique<Plant>();
    const int status =
        vezedbench::runRatioBenchmarks(argc, argv, {{"BM_AppManagerCycle", "BM_BareDiscoveryAndDownloads", 1.2}});
    g_plant.reset();
    return status;
}
