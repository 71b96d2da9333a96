#include "StopSignals.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include <poll.h>

namespace vezedcli {

namespace {

constexpr std::array<int, 2> STOP_SIGNALS{SIGINT, SIGTERM};

// A signal handler may touch only lock-free atomics.
common::StopFlag g_stop{false};
std::atomic<int> g_signal{0};
static_assert(common::StopFlag::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void raiseStop(int signal)
{
    g_signal.store(signal);
    g_stop.store(true);
}

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : STOP_SIGNALS) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

StopSignals::StopSignals()
{
    g_stop.store(false);
    g_signal.store(0);
    struct sigaction action {};
    action.sa_handler = raiseStop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a write to standard output is not cut short; the waits of an exchange (poll)
    // return at the signal whatever the flag says.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < STOP_SIGNALS.size(); ++i) {
        ::sigaction(STOP_SIGNALS[i], &action, &m_previous[i]);
    }
}

StopSignals::~StopSignals()
{
    for (std::size_t i = 0; i < STOP_SIGNALS.size(); ++i) {
        ::sigaction(STOP_SIGNALS[i], &m_previous[i], nullptr);
    }
}

const common::StopFlag &StopSignals::flag() const
{
    return g_stop;
}

int StopSignals::received() const
{
    return g_signal.load();
}

std::string StopSignals::receivedName() const
{
    return received() == SIGTERM ? "SIGTERM" : "SIGINT";
}

ExitCode StopSignals::exitCode() const
{
    return received() == SIGTERM ? ExitCode::TERMINATED : ExitCode::INTERRUPTED;
}

bool StopSignals::waitFor(std::chrono::milliseconds wait) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + wait;
    // Held back between the look at the flag and the wait, and let through only inside it
    // (ppoll swaps the masks at once): a signal in between cannot be slept through.
    const sigset_t stopSet = stopSignalSet();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &stopSet, &previous);
    sigset_t open = previous;
    for (const int signal : STOP_SIGNALS) {
        sigdelset(&open, signal);
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now());
        if (g_stop.load() || left.count() <= 0) {
            break;
        }
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
        ::ppoll(nullptr, 0, &timeout, &open);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return g_stop.load();
}

} // namespace vezedcli
