// One protocol exchange as the connection worker makes it (new TCP connection, request
// frame, response frame, close), in pairs that differ in one thing only:
// - the client against a server that only writes a canned answer, over a bare C
//   connect/send/recv/close of the same bytes to the same server: what the client costs;
// - the client against the simulator, over the same client against the canned server: what
//   the simulator's parsing and answering cost.
#include "Simulator.h"

#include "vxprotocol/Frame.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Transmission.h"

#include "common/Log.h"
#include "common/network/TcpClient.h"

#include "support/AlternatingRounds.h"
#include "support/InjectedSlowdown.h"
#include "support/RatioReporter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const std::vector<std::uint8_t> ZERO_MAC(6, 0);
const std::string REQUEST = "get(T1;T2;T3;);";
const std::string ANSWER = "get_resp(T1=1;T2=2;T3=three;);";

vezudesim::SimConfig benchConfig()
{
    vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({"demo": false, "port": 0, "variables": [
        {"name": "T1", "type": "T_INT", "default": "1"}, {"name": "T2", "type": "T_INT", "default": "2"},
        {"name": "T3", "type": "T_STRING", "default": "three"}]})");
    return config;
}

// Accepts, reads one request of a known size, writes a canned answer, closes.
class CannedServer {
public:
    CannedServer(std::size_t requestSize, std::vector<std::uint8_t> answer)
        : m_requestSize(requestSize), m_answer(std::move(answer))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(m_listener, 128);
        socklen_t length = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~CannedServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    std::uint16_t port() const { return m_port; }

private:
    void run()
    {
        std::vector<std::uint8_t> buffer(m_requestSize);
        while (!m_stop) {
            const int socket = ::accept(m_listener, nullptr, nullptr);
            if (socket < 0) {
                continue;
            }
            std::size_t got = 0;
            while (got < m_requestSize) {
                const ssize_t n = ::recv(socket, buffer.data() + got, m_requestSize - got, 0);
                if (n <= 0) {
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
            ::send(socket, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
            ::close(socket);
        }
    }

    std::size_t m_requestSize;
    std::vector<std::uint8_t> m_answer;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// connect/send/recv/close of the canned bytes in plain C calls.
class BareExchange {
public:
    BareExchange(std::uint16_t port, std::vector<std::uint8_t> request, std::size_t answerSize)
        : m_request(std::move(request)), m_buffer(answerSize)
    {
        m_address.sin_family = AF_INET;
        m_address.sin_port = htons(port);
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }

    bool run()
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(socket, reinterpret_cast<sockaddr *>(&m_address), sizeof(m_address));
        ::send(socket, m_request.data(), m_request.size(), MSG_NOSIGNAL);
        std::size_t got = 0;
        bool ok = true;
        while (got < m_buffer.size()) {
            const ssize_t n = ::recv(socket, m_buffer.data() + got, m_buffer.size() - got, 0);
            if (n <= 0) {
                ok = false;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(socket);
        return ok;
    }

private:
    std::vector<std::uint8_t> m_request;
    std::vector<std::uint8_t> m_buffer;
    sockaddr_in m_address{};
};

// One exchange as the connection worker makes it.
bool clientExchange(const std::string &port, vxprotocol::Frame &frame)
{
    common::network::TcpClient tcp("127.0.0.1", port, 2000);
    frame.reset(REQUEST, ZERO_MAC, false);
    vxprotocol::transmit(tcp, frame, true);
    return frame.getMessageView() == ANSWER;
}

// The three sides in alternating rounds (AlternatingRounds, wall time) of a few exchanges
// each: a round takes milliseconds, so the load the machine's other jobs put on the server
// threads' scheduling, which moves a side's time by a factor of two or more from one second to
// the next, is the same for all three sides of a round. Each pair is the median over the
// rounds of its ratio.
// VEZED_BENCH_INJECT=client=US adds US microseconds of busy work to each exchange of the
// client with the canned server, VEZED_BENCH_INJECT=simulator=US to each with the simulator.
void BM_Exchanges(benchmark::State &state)
{
    const auto request = vxprotocol::Frame(std::string_view(REQUEST), ZERO_MAC, false).getFrame();
    const auto answer = vxprotocol::Frame(std::string_view(ANSWER), ZERO_MAC, false).getFrame();
    CannedServer canned(request.size(), answer);
    vezudesim::Simulator sim(benchConfig());
    sim.start();
    const std::string cannedPort = std::to_string(canned.port());
    const std::string simulatorPort = std::to_string(sim.port());
    const std::chrono::duration<double, std::micro> clientSlowdown(vezedbench::injectedSlowdown("client"));
    const std::chrono::duration<double, std::micro> simulatorSlowdown(vezedbench::injectedSlowdown("simulator"));
    BareExchange bare(canned.port(), request, answer.size());
    vxprotocol::Frame frame;
    bool failed = false;

    vezedbench::AlternatingRounds rounds(vezedbench::AlternatingRounds::Clock::Wall, 8, 300);
    const std::size_t bareSide = rounds.addSide([&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            failed = !bare.run() || failed;
        }
    });
    const std::size_t clientSide = rounds.addSide([&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            failed = !clientExchange(cannedPort, frame) || failed;
            vezedbench::spinFor(clientSlowdown);
        }
    });
    const std::size_t simulatorSide = rounds.addSide([&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            failed = !clientExchange(simulatorPort, frame) || failed;
            vezedbench::spinFor(simulatorSlowdown);
        }
    });
    for (auto _ : state) {
        rounds.run();
    }
    sim.stop();
    if (failed) {
        state.SkipWithError("an exchange failed or brought an unexpected answer");
        return;
    }
    state.counters["bareUs"] = rounds.secondsPerUnit(bareSide) * 1e6;
    state.counters["clientToCannedUs"] = rounds.secondsPerUnit(clientSide) * 1e6;
    state.counters["simulatorUs"] = rounds.secondsPerUnit(simulatorSide) * 1e6;
    state.counters["ClientToCannedPerBare"] = rounds.ratio(clientSide, bareSide);
    state.counters["SimulatorPerClientToCanned"] = rounds.ratio(simulatorSide, clientSide);
}

BENCHMARK(BM_Exchanges)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program runs by default: records below Info are dropped before they are built
    // (the exchange's payload traces among them), and nothing reaches a console.
    common::Log::setThreshold(common::LogLevel::Info);
    common::Log::setSink(common::LogSink::None);
    return vezedbench::runRatioBenchmarks(
        argc, argv,
        {{"BM_Exchanges:ClientToCannedPerBare", "", 1.2}, {"BM_Exchanges:SimulatorPerClientToCanned", "", 1.4}});
}
