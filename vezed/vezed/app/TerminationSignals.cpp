#include "vezed/app/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vezed {

namespace {

constexpr std::array<int, 2> HANDLED_SIGNALS = {SIGTERM, SIGINT};

// The only thing a handler may touch: the write end of the self-pipe.
std::atomic<int> g_writeFd{-1};

// What each signal did before, put back when the object goes.
std::array<struct sigaction, HANDLED_SIGNALS.size()> g_previous{};

extern "C" void onTerminationSignal(int signalNumber)
{
    // The interrupted code may be about to read errno.
    const int savedErrno = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    ::fcntl(m_fds[1], F_SETFL, O_NONBLOCK);
    g_writeFd.store(m_fds[1]);

    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i) {
        ::sigaction(HANDLED_SIGNALS[i], nullptr, &g_previous[i]);
        // A signal the starting shell told us to ignore (a background job's SIGINT) stays ignored.
        if (g_previous[i].sa_handler != SIG_IGN) {
            ::sigaction(HANDLED_SIGNALS[i], &action, nullptr);
        }
    }
}

TerminationSignals::~TerminationSignals()
{
    if (m_fds[0] < 0) {
        return;
    }
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i) {
        ::sigaction(HANDLED_SIGNALS[i], &g_previous[i], nullptr);
    }
    g_writeFd.store(-1);
    delete m_notifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void TerminationSignals::onReadable()
{
    unsigned char byte = 0;
    if (::read(m_fds[0], &byte, 1) == 1) {
        emit terminationRequested(byte);
    }
}

} // namespace vezed
