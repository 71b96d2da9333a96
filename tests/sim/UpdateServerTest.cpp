// The simulator's update server over loopback, spoken to with a bare socket client.
#include "UpdateServer.h"

#include "SimTestSupport.h"
#include "Simulator.h"

#include "LogCapture.h"
#include "RawHttpClient.h"
#include "TempDir.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace vezedtest {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far below the waits a stalled or stopping server could cause, far above loopback latency.
constexpr auto PROMPT = 2s;

// Returns the same bytes on every run for a given size, because the generator's seed is fixed.
std::string randomBytes(std::size_t size)
{
    std::mt19937 generator(12345);
    std::string bytes(size, '\0');
    for (char &c : bytes) {
        // Keeps the low eight bits of each 32-bit draw, so every byte value can occur, zero
        // included.
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// Builds a minimal HTTP/1.1 request: a request line and a Host header, then the blank line that
// ends the head. There is no body, so POST is sent without one too.
std::string httpRequest(const std::string &target, const std::string &method = "GET")
{
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Each test gets a fresh root on disk in a temporary directory, so no test sees another's files or
// faults.
class UpdateServerTest : public testing::Test {
protected:
    // The package is 300 KiB, 307200 bytes, so the byte counts the stall tests use (1000 and
    // 70000) fall inside its body.
    UpdateServerTest() : m_package(randomBytes(300 * 1024))
    {
        const auto root = m_dir.path() / "root";
        boost::filesystem::create_directories(root / "projects");
        boost::filesystem::create_directories(root / "lang");
        writeFile((root / "projects" / "projdesc.xml").string(), DESCRIPTOR);
        writeFile((root / "projects" / "demo 5.1.2.zip").string(), m_package);
        // The length 6 is given explicitly because the literal holds zero bytes, which would
        // otherwise end the string at the first of them.
        writeFile((root / "lang" / "vezed_de.qm").string(), std::string("\x3c\xb8\x64\x18\0\0", 6));
        writeFile((root / "empty.bin").string(), "");
        // The secret sits in the temporary directory beside the root, not inside it, so only an
        // escape from the root could serve it.
        writeFile(m_dir.file("secret.txt"), SECRET);
        // The link lies inside the root but points at the secret outside it. It lets a test check
        // that the target a link resolves to is judged, not just the link's own path.
        boost::filesystem::create_symlink(m_dir.path() / "secret.txt", root / "link-out.txt");
        m_root = root.string();
    }

    std::unique_ptr<vezudesim::UpdateServer> startServer(vezudesim::UpdateFaults faults = {})
    {
        // Port 0 lets the system pick a free port; tests reach the server through port().
        auto server = std::make_unique<vezudesim::UpdateServer>(m_root, "127.0.0.1", 0, std::move(faults));
        server->start();
        return server;
    }

    // Opens a new connection for each request. The tests expect the server to close it after one
    // answer.
    static RawHttpResponse fetch(const vezudesim::UpdateServer &server, const std::string &request)
    {
        RawHttpClient client(server.port());
        return client.exchange(request);
    }

    static constexpr const char *DESCRIPTOR = "<?xml version=\"1.0\"?>\n<projects/>\n";
    static constexpr const char *SECRET = "not for the web";

    // Declared first, so the log settings are changed before the other members are built and
    // restored only after they are gone.
    LogCapture m_log{common::LogLevel::Warning}; // keeps the server's records off the console
    TempDir m_dir;
    std::string m_root;
    std::string m_package;
};

struct ServedFile {
    std::string target;
    std::string contentType;
};

TEST_F(UpdateServerTest, ServesEachFileByteExactWithItsLengthAndType)
{
    const auto server = startServer();
    // The request targets are percent-encoded: "%20" must decode to the space in "demo 5.1.2.zip".
    const std::vector<ServedFile> cases = {
        {"/projects/projdesc.xml", "application/xml"},
        {"/projects/demo%205.1.2.zip", "application/zip"},
        {"/lang/vezed_de.qm", "application/x-qt-qm"},
        {"/empty.bin", "application/octet-stream"},
    };
    // Matched to the cases by index, so both lists must keep the same order.
    const std::vector<std::string> contents = {DESCRIPTOR, m_package, std::string("\x3c\xb8\x64\x18\0\0", 6), ""};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].target);
        const RawHttpResponse response = fetch(*server, httpRequest(cases[i].target));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.headers.at("content-type"), cases[i].contentType);
        EXPECT_EQ(response.headers.at("content-length"), std::to_string(contents[i].size()));
        // The bodies are compared with == rather than EXPECT_EQ, so a mismatch reports only a size
        // instead of printing 300 KiB of binary data.
        EXPECT_TRUE(response.body == contents[i]) << "body of " << response.body.size() << " bytes differs";
        EXPECT_TRUE(response.closedByServer);
    }
}

TEST_F(UpdateServerTest, HeadAnswersTheHeadersOfGetWithoutABody)
{
    const auto server = startServer();
    const RawHttpResponse response = fetch(*server, httpRequest("/projects/demo%205.1.2.zip", "HEAD"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.at("content-length"), std::to_string(m_package.size()));
    EXPECT_EQ(response.headers.at("content-type"), "application/zip");
    EXPECT_TRUE(response.body.empty());
    EXPECT_TRUE(response.closedByServer);
}

struct Refusal {
    std::string request;
    int status;
};

// The cases cover traversal that is plain, percent-encoded in either case, with an encoded slash,
// and through a link, all refused with 403. A bad escape, a target without a leading slash and a
// request line that cannot be parsed give 400. A 20000-byte header gives 431.
TEST_F(UpdateServerTest, RefusesWhatIsMissingOutsideTheRootOrNoPlainGet)
{
    const auto server = startServer();
    const std::vector<Refusal> cases = {
        {httpRequest("/projects/missing.xml"), 404},
        {httpRequest("/projects"), 404}, // directories are not listed
        {httpRequest("/"), 404},
        {httpRequest("/../secret.txt"), 403},
        {httpRequest("/projects/../../secret.txt"), 403},
        {httpRequest("/%2e%2e/secret.txt"), 403},
        {httpRequest("/projects/%2E%2E%2F%2e%2e%2fsecret.txt"), 403},
        {httpRequest("/link-out.txt"), 403}, // a symbolic link pointing out of the root
        {httpRequest("/projects/a%zz.xml"), 400},
        {httpRequest("secret.txt"), 400},
        {"GARBAGE\r\n\r\n", 400},
        {httpRequest("/projects/projdesc.xml", "POST"), 405},
        {"GET /projects/projdesc.xml HTTP/1.1\r\nX-Filler: " + std::string(20000, 'a') + "\r\n\r\n", 431},
    };
    for (const Refusal &test : cases) {
        // Cut to 60 characters, because the request in the 431 case is over 20000 characters long.
        SCOPED_TRACE(test.request.substr(0, 60));
        const RawHttpResponse response = fetch(*server, test.request);
        EXPECT_EQ(response.status, test.status);
        EXPECT_EQ(response.body.find(SECRET), std::string::npos);
        // Error answers carry a Content-Length that matches their body, as file answers do.
        EXPECT_EQ(response.headers.at("content-length"), std::to_string(response.body.size()));
    }
    EXPECT_EQ(fetch(*server, httpRequest("/projects/projdesc.xml", "POST")).headers.at("allow"), "GET, HEAD");
}

TEST_F(UpdateServerTest, NotFoundSwitchesHideExistingFiles)
{
    vezudesim::UpdateFaults everything;
    everything.notFoundAll = true;
    const auto server = startServer(everything);
    EXPECT_EQ(fetch(*server, httpRequest("/projects/projdesc.xml")).status, 404);
    EXPECT_EQ(fetch(*server, httpRequest("/lang/vezed_de.qm", "HEAD")).status, 404);

    // Switched while running; the path is matched as the request's decoded path.
    vezudesim::UpdateFaults onePath;
    onePath.notFoundPaths = {"projects/demo 5.1.2.zip"};
    server->setFaults(onePath);
    EXPECT_EQ(fetch(*server, httpRequest("/projects/demo%205.1.2.zip")).status, 404);
    EXPECT_EQ(fetch(*server, httpRequest("//projects/./demo%205.1.2.zip")).status, 404);
    EXPECT_EQ(fetch(*server, httpRequest("/projects/projdesc.xml")).status, 200);
}

TEST_F(UpdateServerTest, WithoutContentLengthTheBodyEndsWithTheConnection)
{
    vezudesim::UpdateFaults faults;
    faults.noContentLength = true;
    const auto server = startServer(faults);
    const RawHttpResponse response = fetch(*server, httpRequest("/projects/demo%205.1.2.zip"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.count("content-length"), 0u);
    EXPECT_TRUE(response.closedByServer);
    EXPECT_TRUE(response.body == m_package) << "body of " << response.body.size() << " bytes differs";
    // Error answers keep their length: the switch is about file bodies.
    EXPECT_EQ(fetch(*server, httpRequest("/missing")).headers.count("content-length"), 1u);
}

// With no stallFor set, the stall after the first 1000 bytes lasts until the server stops.
TEST_F(UpdateServerTest, AStallSendsPartOfTheBodyThenNothingUntilStop)
{
    vezudesim::UpdateFaults faults;
    faults.stallAfterBytes = 1000;
    const auto server = startServer(faults);
    RawHttpClient client(server->port());
    client.send(httpRequest("/projects/demo%205.1.2.zip"));
    // Collects whatever arrives within 400 ms. The connection still being open shows that the
    // server stalled rather than finished.
    const std::string raw = client.readAll(400ms);
    EXPECT_FALSE(client.closed());
    const RawHttpResponse partial = RawHttpClient::parse(raw, false);
    EXPECT_EQ(partial.status, 200);
    // The header still announces the whole 307200 bytes, although only 1000 of them follow.
    EXPECT_EQ(partial.headers.at("content-length"), std::to_string(m_package.size()));
    EXPECT_EQ(partial.body, m_package.substr(0, 1000));

    // Another client is served meanwhile.
    server->setFaults({});
    EXPECT_EQ(fetch(*server, httpRequest("/projects/projdesc.xml")).body, DESCRIPTOR);

    const auto before = Clock::now();
    server->stop();
    // Stop must not wait on the stalled connection, and it must close it, as the next two lines
    // check.
    EXPECT_LT(Clock::now() - before, PROMPT);
    client.readAll(PROMPT);
    EXPECT_TRUE(client.closed());
}

TEST_F(UpdateServerTest, ATimedStallResumesAndCompletesTheBody)
{
    constexpr auto STALL = 300ms;
    vezudesim::UpdateFaults faults;
    faults.stallAfterBytes = 70000; // past the first chunk, to stall between two of them
    faults.stallFor = STALL;
    const auto server = startServer(faults);
    const auto before = Clock::now();
    const RawHttpResponse response = fetch(*server, httpRequest("/projects/demo%205.1.2.zip"));
    // The whole fetch has to take at least the stall, and the body must still arrive complete
    // after it resumes.
    EXPECT_GE(Clock::now() - before, STALL);
    EXPECT_TRUE(response.body == m_package) << "body of " << response.body.size() << " bytes differs";
}

// An endless body is no file: it answers for a missing path too, goes far beyond any file
// and only ends when the client goes away or the server stops.
TEST_F(UpdateServerTest, AnEndlessPathStreamsFillerUntilTheClientOrTheServerStops)
{
    // 2 MiB, 2097152 bytes: almost seven times the largest file in the root.
    constexpr std::size_t FAR_BEYOND = 2 * 1024 * 1024;
    vezudesim::UpdateFaults faults;
    // The two entries cover a path with and without a leading slash, and one that names no file at
    // all.
    faults.endlessPaths = {"projects/projdesc.xml", "/not-there.xml"};
    const auto server = startServer(faults);
    for (const std::string target : {"/projects/projdesc.xml", "/not-there.xml"}) {
        SCOPED_TRACE(target);
        RawHttpClient client(server->port());
        client.send(httpRequest(target));
        // Reads until 2 MiB have arrived or 10 s have passed; only the first of these keeps the
        // connection open.
        const RawHttpResponse response = RawHttpClient::parse(client.readAll(10s, FAR_BEYOND), false);
        EXPECT_FALSE(client.closed());
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.headers.count("content-length"), 0u);
        // Allows up to 1024 of the bytes read to be the status line and headers rather than body.
        EXPECT_GE(response.body.size(), FAR_BEYOND - 1024);
        EXPECT_EQ(response.body.find(DESCRIPTOR), std::string::npos);
    }
    // The paths not listed are served as ever, while an endless client still reads.
    RawHttpClient reading(server->port());
    reading.send(httpRequest("/projects/projdesc.xml"));
    // After 64 KiB have been read, this connection is still streaming while the next request is
    // answered.
    reading.readAll(10s, 64 * 1024);
    EXPECT_EQ(fetch(*server, httpRequest("/lang/vezed_de.qm")).status, 200);

    const auto before = Clock::now();
    server->stop();
    EXPECT_LT(Clock::now() - before, PROMPT);
    reading.readAll(PROMPT);
    EXPECT_TRUE(reading.closed());
}

TEST_F(UpdateServerTest, ATrickleSendsTheBodyByteByByte)
{
    vezudesim::UpdateFaults faults;
    faults.trickleEvery = 200ms;
    const auto server = startServer(faults);
    RawHttpClient client(server->port());
    client.send(httpRequest("/projects/projdesc.xml"));
    std::string raw;
    // Loops until the head has ended and at least two body bytes follow the four-byte blank line.
    while (raw.find("\r\n\r\n") == std::string::npos || raw.size() < raw.find("\r\n\r\n") + 6) {
        const std::size_t before = raw.size();
        // raw is replaced on each pass, not appended to, and asks for just one byte more than it
        // holds. The check below therefore needs each call to grow it.
        raw = client.readAll(5s, raw.size() + 1);
        // Ends the test if no new byte came within 5 s.
        ASSERT_GT(raw.size(), before) << "the trickle stopped";
    }
    const RawHttpResponse partial = RawHttpClient::parse(raw, false);
    EXPECT_EQ(partial.headers.at("content-length"), std::to_string(std::string(DESCRIPTOR).size()));
    // A byte per pause: the first bytes are there, the rest of the body is still to come.
    EXPECT_EQ(std::string(DESCRIPTOR).substr(0, partial.body.size()), partial.body);
    // The descriptor is 34 bytes, which at one byte per 200 ms would take about 6.8 s. Only part
    // of it can have arrived here.
    EXPECT_LT(partial.body.size(), std::string(DESCRIPTOR).size());
    EXPECT_FALSE(client.closed());

    const auto before = Clock::now();
    server->stop();
    EXPECT_LT(Clock::now() - before, PROMPT);
}

TEST_F(UpdateServerTest, DestructionWhileClientsAreStalledIsPrompt)
{
    vezudesim::UpdateFaults faults;
    // Zero stalls each answer right after its head, before any body byte is sent.
    faults.stallAfterBytes = 0;
    auto server = startServer(faults);
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(server->port()));
        clients.back()->send(httpRequest("/projects/projdesc.xml"));
    }
    // Also one that never finishes its request.
    clients.push_back(std::make_unique<RawHttpClient>(server->port()));
    // The head is never ended by a blank line, so the server keeps waiting for the rest of the
    // request.
    clients.back()->send("GET /projects/projdesc.xml HTTP/1.1\r\n");
    for (std::size_t i = 0; i < 4; ++i) {
        clients[i]->readAll(2s, 40); // the head has arrived: the thread is in its stall
    }
    const auto before = Clock::now();
    // Destroys the server without calling stop() first, so the destructor alone must close these
    // five connections promptly.
    server.reset();
    EXPECT_LT(Clock::now() - before, PROMPT);
}

TEST_F(UpdateServerTest, ServesSeveralClientsAtOnce)
{
    const auto server = startServer();
    constexpr int CLIENTS = 8;
    std::vector<std::future<RawHttpResponse>> results;
    for (int i = 0; i < CLIENTS; ++i) {
        results.push_back(
            std::async(std::launch::async, [&] { return fetch(*server, httpRequest("/projects/demo%205.1.2.zip")); }));
    }
    for (auto &result : results) {
        const RawHttpResponse response = result.get();
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(response.body == m_package);
    }
    // One count for each of the eight answers; no request is counted twice.
    EXPECT_EQ(server->responses(), static_cast<std::uint64_t>(CLIENTS));
}

TEST_F(UpdateServerTest, RefusesARootThatIsNoDirectory)
{
    // The constructor checks the root before any start(): a regular file and a missing path both
    // throw.
    EXPECT_THROW(vezudesim::UpdateServer(m_dir.file("secret.txt"), "127.0.0.1", 0), common::BadParameterException);
    EXPECT_THROW(vezudesim::UpdateServer(m_dir.file("absent"), "127.0.0.1", 0), common::BadParameterException);
}

TEST_F(UpdateServerTest, TheSimulatorRunsItOnlyWithAnUpdateRoot)
{
    vezudesim::SimConfig config = smallConfig();
    config.port = 0;
    config.discoveryPort = 0;
    config.updatePort = 0;
    {
        vezudesim::Simulator without(config);
        // Without an update root, the simulator makes no update server at all.
        EXPECT_EQ(without.updateServer(), nullptr);
    }
    config.updateRoot = m_root;
    config.updateFaults.notFoundPaths = {"/lang/vezed_de.qm"};
    vezudesim::Simulator simulator(config);
    simulator.start();
    ASSERT_NE(simulator.updateServer(), nullptr);
    EXPECT_NE(simulator.updateServer()->port(), simulator.port());
    EXPECT_EQ(fetch(*simulator.updateServer(), httpRequest("/projects/projdesc.xml")).body, DESCRIPTOR);
    EXPECT_EQ(fetch(*simulator.updateServer(), httpRequest("/lang/vezed_de.qm")).status, 404);
    simulator.stop();
}

} // namespace

} // namespace vezedtest
