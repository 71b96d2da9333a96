#include "common/network/HostLookup.h"

#include "common/Exceptions.h"
#include "common/helpers/Deadline.h"
#include "common/network/SocketFunctions.h"

#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace common::network {

namespace {

// The longest a wait goes without looking at the stop flag.
constexpr int STOP_CHECK_MS = 50;

std::atomic<int> g_unfinished{0};

// One lookup, shared by the thread that runs it and the caller that waits for it: whichever
// lets go last frees it, so a caller that gave up leaves nothing the thread could still touch.
struct Lookup {
    Lookup(const std::string &hostText, const std::string &portText, const addrinfo &given)
        : host(hostText), port(portText)
    {
        hints.ai_flags = given.ai_flags;
        hints.ai_family = given.ai_family;
        hints.ai_socktype = given.ai_socktype;
        hints.ai_protocol = given.ai_protocol;
    }
    ~Lookup()
    {
        if (addresses != nullptr) {
            ::freeaddrinfo(addresses);
        }
    }

    Lookup(const Lookup &) = delete;
    Lookup &operator=(const Lookup &) = delete;

    // Fixed before the thread starts.
    const std::string host;
    const std::string port;
    addrinfo hints{};

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int code = 0;
    int systemError = 0;
    addrinfo *addresses = nullptr;
};

void run(const std::shared_ptr<Lookup> &lookup)
{
    addrinfo *addresses = nullptr;
    errno = 0;
    const int code = ::getaddrinfo(lookup->host.c_str(), lookup->port.empty() ? nullptr : lookup->port.c_str(),
                                   &lookup->hints, &addresses);
    const int systemError = errno;
    {
        const std::lock_guard lock(lookup->mutex);
        lookup->code = code;
        lookup->systemError = systemError;
        lookup->addresses = addresses;
        lookup->done = true;
    }
    lookup->finished.notify_all();
}

HostLookupResult takeResult(Lookup &lookup)
{
    HostLookupResult result;
    result.code = lookup.code;
    result.systemError = lookup.systemError;
    result.addresses.reset(std::exchange(lookup.addresses, nullptr));
    return result;
}

std::shared_ptr<Lookup> startLookup(const std::string &host, const std::string &port, const addrinfo &hints)
{
    if (g_unfinished.fetch_add(1) >= MAX_UNFINISHED_LOOKUPS) {
        g_unfinished.fetch_sub(1);
        COMMON_THROW(ConnectionException, "looking up ", host, " refused: ", MAX_UNFINISHED_LOOKUPS,
                     " earlier lookups are still waiting for the name server");
    }
    auto lookup = std::make_shared<Lookup>(host, port, hints);
    try {
        std::thread([lookup] {
            run(lookup);
            g_unfinished.fetch_sub(1);
        }).detach();
    } catch (const std::system_error &error) {
        g_unfinished.fetch_sub(1);
        COMMON_THROW(ConnectionException, "looking up ", host, " failed: no thread: ", error.what());
    }
    return lookup;
}

} // namespace

void AddrInfoDeleter::operator()(addrinfo *list) const
{
    ::freeaddrinfo(list);
}

HostLookupResult lookUpHost(const std::string &host, const std::string &port, const addrinfo &hints, int timeout,
                            const StopFlag *stop)
{
    using Clock = helpers::Deadline::Clock;
    const helpers::Deadline deadline(std::chrono::milliseconds(std::max(timeout, 1)), Clock::now());
    const char *service = port.empty() ? nullptr : port.c_str();

    // A numeric address needs no name server; only a text that is not one is looked up.
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    addrinfo *addresses = nullptr;
    errno = 0;
    const int numericCode = ::getaddrinfo(host.c_str(), service, &numeric, &addresses);
    const int numericError = errno;
    if (numericCode != EAI_NONAME || (hints.ai_flags & AI_NUMERICHOST) != 0 || getAddressFamily(host) != 0) {
        // An address of another family than asked for is no name either: the name servers
        // would only be asked to say so.
        HostLookupResult result;
        result.code = numericCode;
        result.systemError = numericError;
        result.addresses.reset(addresses);
        return result;
    }

    const auto throwIfStopped = [&host, stop] {
        if (stop != nullptr && stop->load()) {
            COMMON_THROW(StoppedException, "looking up ", host, " stopped");
        }
    };
    // Already stopped: no thread is started for nothing.
    throwIfStopped();
    const std::shared_ptr<Lookup> lookup = startLookup(host, port, hints);
    std::unique_lock lock(lookup->mutex);
    while (!lookup->done) {
        throwIfStopped();
        const int left = deadline.waitAt(Clock::now());
        if (left == 0) {
            COMMON_THROW(ConnectionException, "looking up ", host, " timed out: the name server did not answer within ",
                         deadline.budget().count(), " ms");
        }
        const int slice = stop != nullptr ? std::min(left, STOP_CHECK_MS) : left;
        lookup->finished.wait_for(lock, std::chrono::milliseconds(slice));
    }
    return takeResult(*lookup);
}

int unfinishedHostLookups()
{
    return g_unfinished.load();
}

} // namespace common::network
