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

#include "support/RatioReporter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

const std::vector<std::uint8_t> ZERO_MAC(6, 0);
const std::string REQUEST = "get(T1;T2;T3;);";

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

void BM_BareRoundTrip(benchmark::State &state)
{
    const auto request = vxprotocol::Frame(std::string_view(REQUEST), ZERO_MAC, false).getFrame();
    const auto answer =
        vxprotocol::Frame(std::string_view("get_resp(T1=1;T2=2;T3=three;);"), ZERO_MAC, false).getFrame();
    CannedServer server(request.size(), answer);
    std::vector<std::uint8_t> buffer(answer.size());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (auto _ : state) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::recv(socket, buffer.data() + got, buffer.size() - got, 0);
            if (n <= 0) {
                state.SkipWithError("bare round trip failed");
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(socket);
    }
}

void BM_SimulatorExchange(benchmark::State &state)
{
    vezudesim::Simulator sim(benchConfig());
    sim.start();
    const std::string port = std::to_string(sim.port());
    vxprotocol::Frame frame;
    for (auto _ : state) {
        common::network::TcpClient tcp("127.0.0.1", port, 2000);
        frame.reset(REQUEST, ZERO_MAC, false);
        vxprotocol::transmit(tcp, frame, true);
        if (frame.getMessageView() != "get_resp(T1=1;T2=2;T3=three;);") {
            state.SkipWithError("unexpected answer");
            break;
        }
    }
    sim.stop();
}

void BM_ClientToCanned(benchmark::State &state)
{
    const auto request = vxprotocol::Frame(std::string_view(REQUEST), ZERO_MAC, false).getFrame();
    const auto answer =
        vxprotocol::Frame(std::string_view("get_resp(T1=1;T2=2;T3=three;);"), ZERO_MAC, false).getFrame();
    CannedServer server(request.size(), answer);
    const std::string port = std::to_string(server.port());
    vxprotocol::Frame frame;
    for (auto _ : state) {
        common::network::TcpClient tcp("127.0.0.1", port, 2000);
        frame.reset(REQUEST, ZERO_MAC, false);
        vxprotocol::transmit(tcp, frame, true);
        if (frame.getMessageView() != "get_resp(T1=1;T2=2;T3=three;);") {
            state.SkipWithError("unexpected answer");
            break;
        }
    }
}

BENCHMARK(BM_BareRoundTrip)->UseRealTime();
BENCHMARK(BM_ClientToCanned)->UseRealTime();
BENCHMARK(BM_SimulatorExchange)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // As the program runs by default: records below Info are dropped before they are built
    // (the exchange's payload traces among them), and nothing reaches a console.
    common::Log::setThreshold(common::LogLevel::Info);
    common::Log::setSink(common::LogSink::None);
    return vezedbench::runRatioBenchmarks(
        argc, argv,
        {{"BM_ClientToCanned", "BM_BareRoundTrip", 1.2}, {"BM_SimulatorExchange", "BM_ClientToCanned", 1.5}},
        vezedbench::Order::Interleaved);
}
