/*
 * Checks FileDownloader against a local UpdateServer that serves a random 1 MiB + 17 byte package
 * and a small descriptor from a temporary directory. A download pushes the body through a data
 * callback and, if one is given, reports (total, now) to a progress callback; Received gathers
 * both for comparison. Failures arrive as FileDownloadException, whose text after the location
 * prefix is compared with libcurl's own string for the expected code. UpdateFaults settings give
 * error statuses, endless, trickling, stalled and length-less bodies. Raw sockets give refused
 * ports, silent listeners and a one-shot redirect, showing only http and https are fetched and
 * redirects are never followed.
 */
#include "common/utils/FileDownloader.h"

#include "common/Exceptions.h"
#include "common/helpers/ProgressDetector.h"
#include "common/utils/Curl.h"

#include "UpdateServer.h"

#include "LogCapture.h"
#include "ProcessMemory.h"
#include "TempDir.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vezedtest {

namespace {

using common::utils::FileDownloader;
using common::utils::FileDownloadException;
using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using Clock = std::chrono::steady_clock;

// As the start-up routine does: initialised once, before any download and any thread.
const common::utils::Curl g_curl(common::utils::CF_CURL_GLOBAL_ALL);

std::string randomBytes(std::size_t size)
{
    // A fixed seed gives the same package on every run, so a failure repeats.
    std::mt19937 generator(777);
    std::string bytes(size, '\0');
    for (char &c : bytes) {
        // Each byte takes the generator's low eight bits, so zero bytes and every other value
        // appear in the byte-exact comparisons.
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// The text after the "[file:line:function]: " location prefix.
std::string textOf(const std::exception &e)
{
    const std::string what = e.what();
    const auto end = what.find("]: ");
    // A message without the prefix is returned whole, so a failed comparison still shows
    // everything that came.
    return end == std::string::npos ? what : what.substr(end + 3);
}

std::string transferError(CURLcode code, const std::string &url)
{
    // The expected text is built from curl_easy_strerror, so the tests follow libcurl's wording
    // rather than a copy of it.
    return std::string("an error occurred: (") + curl_easy_strerror(code) + ") during processing url: " + url;
}

// Everything the callbacks saw during one download.
struct Received {
    std::string body;
    int blocks = 0;
    // Each (total, now) pair, in the order of the calls.
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;

    common::utils::FileDownloadDataCallback collector()
    {
        return [this](const char *data, std::uint64_t size) {
            body.append(data, size);
            ++blocks;
            // Returning size accepts the whole block; ACallbackRefusalFailsTheTransfer shows what
            // any other count does.
            return size;
        };
    }

    common::utils::FileDownloadProgressCallback recorder()
    {
        return [this](std::int64_t total, std::int64_t now) {
            progress.emplace_back(total, now);
            // true lets the transfer go on; AProgressDetectorEndsAStalledBody shows false ending
            // it.
            return true;
        };
    }
};

class FileDownloaderTest : public testing::Test {
protected:
    // 1,048,593 bytes: more than one block, and not a round size.
    FileDownloaderTest() : m_package(randomBytes(1024 * 1024 + 17))
    {
        const auto root = m_dir.path();
        boost::filesystem::create_directories(root / "projects");
        writeFile((root / "projects" / "projdesc.xml").string(), DESCRIPTOR);
        writeFile((root / "projects" / "demo.zip").string(), m_package);
        // Port 0 lets the system pick a free port; url() builds addresses from the started server,
        // so no test names a port.
        m_server = std::make_unique<vezudesim::UpdateServer>(root.string(), "127.0.0.1", 0);
        m_server->start();
    }

    std::string url(const std::string &path) const { return m_server->url(path); }

    void setFaults(vezudesim::UpdateFaults faults) { m_server->setFaults(std::move(faults)); }

    static constexpr const char *DESCRIPTOR = "<?xml version=\"1.0\"?>\n<projects><project/></projects>\n";

    LogCapture m_log{common::LogLevel::Warning}; // keeps the server's records off the console
    // Members are destroyed in reverse order, so m_server stops before m_dir removes the served
    // files, and m_log outlives both.
    TempDir m_dir;
    std::string m_package;
    std::unique_ptr<vezudesim::UpdateServer> m_server;
};

struct WholeFile {
    std::string path;
    bool withProgress;
};

TEST_F(FileDownloaderTest, DeliversTheWholeFileByteExactThroughTheDataCallback)
{
    const std::vector<WholeFile> cases = {
        {"/projects/projdesc.xml", false},
        {"/projects/projdesc.xml", true},
        {"/projects/demo.zip", false},
        {"/projects/demo.zip", true},
    };
    for (const WholeFile &test : cases) {
        SCOPED_TRACE(test.path + (test.withProgress ? " with progress" : " without progress"));
        // Only demo.zip is the random package; the other path serves DESCRIPTOR.
        const std::string &expected = test.path == "/projects/demo.zip" ? m_package : std::string(DESCRIPTOR);
        Received received;
        FileDownloader downloader(url(test.path), received.collector(),
                                  test.withProgress ? received.recorder() : nullptr, 5);
        EXPECT_EQ(downloader.getUrl(), url(test.path));
        downloader.download();
        // Comparing with == keeps a megabyte of binary out of the failure message; the sizes are
        // printed instead.
        EXPECT_TRUE(received.body == expected) << received.body.size() << " bytes instead of " << expected.size();
        if (test.withProgress) {
            ASSERT_FALSE(received.progress.empty());
            // The last report must show the full length both as total and as bytes so far.
            EXPECT_EQ(received.progress.back(),
                      std::make_pair(std::int64_t(expected.size()), std::int64_t(expected.size())));
        } else {
            // Without a progress callback nothing is recorded.
            EXPECT_TRUE(received.progress.empty());
        }
    }
}

TEST_F(FileDownloaderTest, AnErrorStatusFailsWithTheUrlAtTheEndAndDeliversNothing)
{
    vezudesim::UpdateFaults everything;
    // notFoundAll makes the server answer every path with an error status, even an existing one.
    everything.notFoundAll = true;
    struct ErrorCase {
        std::string path;
        vezudesim::UpdateFaults faults;
    };
    const std::vector<ErrorCase> cases = {
        {"/projects/missing.xml", {}}, {"/projects/projdesc.xml", everything}, {"/%2e%2e/secret", {}}, // 403
    };
    for (const ErrorCase &test : cases) {
        SCOPED_TRACE(test.path);
        setFaults(test.faults);
        Received received;
        FileDownloader downloader(url(test.path), received.collector(), nullptr, 5);
        try {
            downloader.download();
            ADD_FAILURE() << "no exception";
        } catch (const FileDownloadException &e) {
            // Every error status maps to CURLE_HTTP_RETURNED_ERROR; the status number itself is
            // not in the text.
            EXPECT_EQ(textOf(e), transferError(CURLE_HTTP_RETURNED_ERROR, url(test.path)));
            EXPECT_THAT(e.what(), StartsWith("["));
            EXPECT_THAT(e.what(), EndsWith(url(test.path)));
        }
        // No body bytes reach the data callback, not even the server's error page.
        EXPECT_EQ(received.blocks, 0);
        EXPECT_TRUE(received.body.empty());
    }
}

struct LimitedBody {
    std::string path;
    std::uint64_t limit;
    bool fits;
};

// A body kept in memory, as a descriptor's is: an endless one is cut at the limit (memory's
// own cap, as a caller would set it), a declared one beyond it delivers nothing, and one
// within it comes whole. Memory grows by no more than the limit and some slack.
TEST_F(FileDownloaderTest, ABodyBeyondItsLimitFailsBeforeMemoryFills)
{
    // Measurement noise allowed on top of the limit: 8 MiB.
    constexpr std::int64_t SLACK = 8 * 1024 * 1024;
    vezudesim::UpdateFaults faults;
    faults.endlessPaths = {"/projects/endless.xml"};
    setFaults(faults);
    const std::vector<LimitedBody> cases = {
        {"/projects/endless.xml", common::utils::MEMORY_BODY_LIMIT, false},
        {"/projects/demo.zip", 64 * 1024, false},
        {"/projects/demo.zip", 2 * 1024 * 1024, true},
    };
    for (const LimitedBody &test : cases) {
        SCOPED_TRACE(test.path + " limited to " + std::to_string(test.limit));
        Received received;
        FileDownloader downloader(url(test.path), received.collector(), nullptr, 5);
        // Only the body limit is set. The fitting 2 MiB case still completes with the other two
        // fields at zero.
        downloader.setLimits({test.limit, 0, 0});
        std::string error;
        // memoryGrowthDuring runs the download and reports how much the process grew meanwhile.
        const std::int64_t growth = memoryGrowthDuring([&] {
            try {
                downloader.download();
            } catch (const FileDownloadException &e) {
                error = textOf(e);
            }
        });
        EXPECT_LT(growth, vezedtest::measuredBound(static_cast<std::int64_t>(test.limit)) + SLACK);
        if (test.fits) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(received.body == m_package);
            continue;
        }
        EXPECT_EQ(error, "body goes beyond the limit of " + std::to_string(test.limit) + " bytes: " + url(test.path));
        // The endless body may deliver up to the limit before it is cut, never more.
        EXPECT_LE(received.body.size(), test.limit);
        if (test.path == "/projects/demo.zip") {
            // demo.zip's length is declared, so the limit is applied before any block is passed
            // on.
            EXPECT_EQ(received.blocks, 0) << "a declared length beyond the limit delivers nothing";
        }
    }
}

// One byte every 20 ms never looks stalled; the low-speed rule ends it all the same.
TEST_F(FileDownloaderTest, ATrickleEndsByTheLowSpeedRule)
{
    vezudesim::UpdateFaults faults;
    // One byte every 20 ms is 50 bytes a second.
    faults.trickleEvery = 20ms;
    setFaults(faults);
    Received received;
    FileDownloader downloader(url("/projects/demo.zip"), received.collector(), nullptr, 5);
    // No body limit; the other two fields set the low-speed rule, which the trickle's 50 bytes a
    // second falls under.
    downloader.setLimits({0, 1000, 1});
    try {
        downloader.download();
        ADD_FAILURE() << "no exception";
    } catch (const FileDownloadException &e) {
        EXPECT_EQ(textOf(e), transferError(CURLE_OPERATION_TIMEDOUT, url("/projects/demo.zip")));
    }
    EXPECT_LT(received.body.size(), m_package.size());
    // What did arrive is an exact prefix of the package.
    EXPECT_EQ(received.body, m_package.substr(0, received.body.size()));
}

TEST_F(FileDownloaderTest, AProgressDetectorEndsAStalledBody)
{
    constexpr long long STAND_STILL_MS = 300;
    vezudesim::UpdateFaults faults;
    faults.stallAfterBytes = 5000; // and then nothing until the server stops
    setFaults(faults);
    Received received;
    // Starts at 0 bytes. Each progress call passes the byte count so far, and 300 ms without a
    // change turns the answer to false.
    common::helpers::ProgressDetector<std::int64_t> detector(0, STAND_STILL_MS);
    FileDownloader downloader(
        url("/projects/demo.zip"), received.collector(),
        [&](std::int64_t, std::int64_t now) { return detector.isProgress(now); }, 5);
    const auto before = Clock::now();
    try {
        downloader.download();
        ADD_FAILURE() << "no exception";
    } catch (const FileDownloadException &e) {
        EXPECT_EQ(textOf(e), transferError(CURLE_ABORTED_BY_CALLBACK, url("/projects/demo.zip")));
    }
    // libcurl asks the progress callback at least once a second while nothing arrives.
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(STAND_STILL_MS) + 3s);
    // The first 5000 bytes were delivered before the stall, and the abort does not take them back.
    EXPECT_EQ(received.body, m_package.substr(0, 5000)); // what arrived stays delivered
}

TEST_F(FileDownloaderTest, TheConnectionTimeoutDoesNotLimitTheTransfer)
{
    vezudesim::UpdateFaults faults;
    faults.stallAfterBytes = 5000;
    // The body pauses for 1.5 s, longer than the 1 s connection timeout given below. Completing
    // shows that timeout covers only connecting.
    faults.stallFor = 1500ms;
    setFaults(faults);
    Received received;
    FileDownloader downloader(url("/projects/demo.zip"), received.collector(), nullptr, 1);
    downloader.download();
    EXPECT_TRUE(received.body == m_package);
}

TEST_F(FileDownloaderTest, ACallbackRefusalFailsTheTransfer)
{
    struct RefusalCase {
        const char *name;
        common::utils::FileDownloadDataCallback data;
        common::utils::FileDownloadProgressCallback progress;
        CURLcode code;
    };
    // Any count other than size, or a throw, from the data callback gives CURLE_WRITE_ERROR. false
    // or a throw from the progress callback gives CURLE_ABORTED_BY_CALLBACK. Only
    // FileDownloadException is caught, so a callback's own exception must never leave download().
    const std::vector<RefusalCase> cases = {
        {"data: one byte short", [](const char *, std::uint64_t size) { return size - 1; }, nullptr, CURLE_WRITE_ERROR},
        {"data: nothing", [](const char *, std::uint64_t) { return std::uint64_t{0}; }, nullptr, CURLE_WRITE_ERROR},
        {"data: throws", [](const char *, std::uint64_t) -> std::uint64_t { throw std::runtime_error("disk full"); },
         nullptr, CURLE_WRITE_ERROR},
        {"progress: false", [](const char *, std::uint64_t size) { return size; },
         [](std::int64_t, std::int64_t) { return false; }, CURLE_ABORTED_BY_CALLBACK},
        {"progress: throws", [](const char *, std::uint64_t size) { return size; },
         [](std::int64_t, std::int64_t) -> bool { throw std::runtime_error("clock gone"); }, CURLE_ABORTED_BY_CALLBACK},
    };
    for (const RefusalCase &test : cases) {
        SCOPED_TRACE(test.name);
        FileDownloader downloader(url("/projects/demo.zip"), test.data, test.progress, 5);
        try {
            downloader.download();
            ADD_FAILURE() << "no exception";
        } catch (const FileDownloadException &e) {
            EXPECT_EQ(textOf(e), transferError(test.code, url("/projects/demo.zip")));
        }
    }
    // A callback that throws is a fault of its own, so it is logged, not only refused.
    std::string warnings;
    // Every captured line is joined, so the two warnings may come in any order among the other
    // records.
    for (const LogCapture::Record &record : m_log.records()) {
        warnings += record.line + "\n";
    }
    EXPECT_THAT(warnings, HasSubstr("FileDownloader data callback failed: disk full"));
    EXPECT_THAT(warnings, HasSubstr("FileDownloader progress callback failed: clock gone"));
}

TEST_F(FileDownloaderTest, AnUnknownLengthReportsTotalZeroAndStillCompletes)
{
    vezudesim::UpdateFaults faults;
    // The server sends no Content-Length, so libcurl cannot know the total.
    faults.noContentLength = true;
    setFaults(faults);
    Received received;
    FileDownloader downloader(url("/projects/demo.zip"), received.collector(), received.recorder(), 5);
    downloader.download();
    EXPECT_TRUE(received.body == m_package);
    ASSERT_FALSE(received.progress.empty());
    for (const auto &[total, now] : received.progress) {
        // An unknown length is reported as total 0 in every call, not only the first.
        EXPECT_EQ(total, 0);
    }
    // The byte count still reaches the full size at the end.
    EXPECT_EQ(received.progress.back().second, static_cast<std::int64_t>(m_package.size()));
}

TEST_F(FileDownloaderTest, AnEmptyFileCompletesWithoutBytes)
{
    // The file lands at the served root, hence the address /empty.xml.
    writeFile(m_dir.file("empty.xml"), "");
    Received received;
    FileDownloader downloader(url("/empty.xml"), received.collector(), nullptr, 5);
    downloader.download();
    EXPECT_TRUE(received.body.empty());
}

TEST_F(FileDownloaderTest, SeveralDownloadersRunAtOnceOnTheirOwnThreads)
{
    std::vector<std::future<std::string>> results;
    for (int i = 0; i < 4; ++i) {
        // Four downloads of the same package at once, each with its own downloader and Received,
        // sharing only the server.
        results.push_back(std::async(std::launch::async, [this] {
            Received received;
            FileDownloader(url("/projects/demo.zip"), received.collector(), nullptr, 5).download();
            return received.body;
        }));
    }
    for (auto &result : results) {
        // get() waits for each thread; every one must have received the whole package.
        EXPECT_TRUE(result.get() == m_package);
    }
}

TEST(FileDownloader, ARefusedConnectionFailsWithTheDocumentedText)
{
    // Bound but not listening: the port stays ours and every connection to it is refused.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // Binding to port 0 picks a free one; getsockname reads back which.
    socklen_t length = sizeof(address);
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/projdesc.xml";

    Received received;
    FileDownloader downloader(url, received.collector(), received.recorder(), 2);
    try {
        downloader.download();
        ADD_FAILURE() << "no exception";
    } catch (const FileDownloadException &e) {
        EXPECT_EQ(textOf(e), transferError(CURLE_COULDNT_CONNECT, url));
        // The location prefix names the source file that threw.
        EXPECT_THAT(e.what(), HasSubstr("FileDownloader.cpp:"));
    }
    EXPECT_TRUE(received.body.empty());
    ::close(socket);
}

TEST(FileDownloader, ConstructionRefusesAnEmptyUrlOrDataCallback)
{
    struct ConstructionCase {
        std::string url;
        common::utils::FileDownloadDataCallback data;
        const char *text;
    };
    const auto accept = [](const char *, std::uint64_t size) { return size; };
    // With both empty, the url is checked first.
    const std::vector<ConstructionCase> cases = {
        {"", accept, "url can not be empty"},
        {"http://127.0.0.1:9/x", nullptr, "data callback can not be empty"},
        {"", nullptr, "url can not be empty"},
    };
    for (const ConstructionCase &test : cases) {
        SCOPED_TRACE(test.text);
        try {
            FileDownloader downloader(test.url, test.data, nullptr, 0);
            ADD_FAILURE() << "no exception";
        } catch (const FileDownloadException &e) {
            EXPECT_EQ(textOf(e), test.text);
            // The prefix names the constructor as the throwing function.
            EXPECT_THAT(e.what(), HasSubstr("FileDownloader::FileDownloader("));
        }
    }
    // An empty progress callback is allowed.
    EXPECT_NO_THROW(FileDownloader("http://127.0.0.1:9/x", accept, nullptr, 0));
}

TEST(FileDownloader, TheDataTrampolineRefusesEmptyBlocksAndPassesOthersWhole)
{
    std::vector<std::uint64_t> sizes;
    // The callback accepts only half of each block, so the return value shows whether onData
    // passes the callback's answer on as is.
    FileDownloader downloader(
        "http://127.0.0.1:9/x",
        [&](const char *, std::uint64_t size) {
            sizes.push_back(size);
            return size / 2;
        },
        nullptr, 0);
    const char block[6] = {};
    constexpr std::uint64_t REFUSED = std::numeric_limits<std::uint64_t>::max();
    // A null pointer, a zero size or a zero count is refused with the largest uint64 value, and
    // the callback is not called.
    EXPECT_EQ(downloader.onData(nullptr, 1, 6), REFUSED);
    EXPECT_EQ(downloader.onData(block, 0, 6), REFUSED);
    EXPECT_EQ(downloader.onData(block, 6, 0), REFUSED);
    EXPECT_TRUE(sizes.empty());
    // 2 items of 3 bytes reach the callback as one block of 6, and its answer 3 comes back
    // unchanged, not divided by the item size.
    EXPECT_EQ(downloader.onData(block, 2, 3), 3u); // the callback's answer, unchanged
    EXPECT_EQ(sizes, std::vector<std::uint64_t>{6});
}

// A listening socket on a loopback port of its own: what the port would be for a gopher, ftp or
// dict service. It never accepts, so a connection attempt shows as a pending one.
class LoopbackListener {
public:
    LoopbackListener()
    {
        // Non-blocking, so wasReached can ask accept4 without waiting.
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed socket, bind or listen leaves port() at 0, which each test asserts against
        // before relying on it.
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
            ::listen(m_socket, 4) == 0) {
            socklen_t length = sizeof(address);
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
            m_port = ntohs(address.sin_port);
        }
    }
    ~LoopbackListener()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    std::uint16_t port() const { return m_port; }
    // Takes one connection if one came (and closes it): a refused address must leave none.
    bool wasReached() const
    {
        // With the socket non-blocking, accept fails at once when no connection is queued.
        const int accepted = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            return false;
        }
        ::close(accepted);
        return true;
    }

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
};

// Answers one request on a listening socket with a redirect to `location`, on a thread of its
// own that gives up after a few seconds.
std::thread answerOnceWithRedirect(int listenerSocket, std::string location)
{
    // The socket number and location are copied into the lambda, so the thread does not depend on
    // the caller's locals.
    return std::thread([listenerSocket, location] {
        pollfd waiting{listenerSocket, POLLIN, 0};
        // Waits up to 5 s for a client; on a time-out the thread simply ends, so a join never
        // hangs longer.
        if (::poll(&waiting, 1, 5000) != 1) {
            return;
        }
        const int client = ::accept4(listenerSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        std::string head;
        char buffer[1024];
        pollfd reading{client, POLLIN, 0};
        // Reads until the blank line ending the request head, at most about 8 KiB, and gives up
        // after 5 s without data. The head itself is never parsed.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192 && ::poll(&reading, 1, 5000) == 1) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                break;
            }
            head.append(buffer, static_cast<std::size_t>(got));
        }
        // Content-Length 0 and Connection: close make the redirect's own body empty and end the
        // exchange.
        const std::string answer =
            "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE in the test
        // process; the result is ignored.
        static_cast<void>(::send(client, answer.data(), answer.size(), MSG_NOSIGNAL));
        ::close(client);
    });
}

TEST(FileDownloader, OnlyHttpAndHttpsAddressesAreFetchable)
{
    struct AddressCase {
        std::string url;
        bool fetchable;
    };
    const std::vector<AddressCase> cases = {
        {"http://127.0.0.1:8080/projdesc.xml", true},
        {"https://updates.example/p.zip", true},
        {"HTTP://127.0.0.1/x", true},
        {"hTtPs://127.0.0.1/x", true},
        {"file:///etc/hostname", false},
        {"gopher://127.0.0.1:70/_x", false},
        {"ftp://127.0.0.1/x", false},
        {"dict://127.0.0.1/d:x", false},
        {"ldap://127.0.0.1/x", false},
        {"data:text/plain,x", false},
        {"httpx://127.0.0.1/x", false},
        {"http:/127.0.0.1/x", false},
        {"http://", false},
        {" http://127.0.0.1/x", false},
        {"projdesc.xml", false},
        {"", false},
    };
    for (const AddressCase &test : cases) {
        EXPECT_EQ(common::utils::isFetchableUrl(test.url), test.fetchable) << test.url;
    }
}

// Refused before anything is sent: the address's service never sees a connection and the
// data callback gets nothing.
TEST(FileDownloader, OtherSchemesAreRefusedBeforeAnyConnection)
{
    const LoopbackListener listener;
    ASSERT_NE(listener.port(), 0);
    const std::string service = "127.0.0.1:" + std::to_string(listener.port());
    // FILE in capitals shows the refusal ignores case too; the relative name has no scheme at all.
    const std::vector<std::string> refused = {
        "gopher://" + service + "/_set%20Pump.enabled=0%0D%0A",
        "file:///etc/hostname",
        "FILE:///etc/hostname",
        "ftp://" + service + "/lang.zip",
        "dict://" + service + "/d:pump",
        "telnet://" + service,
        "data:text/plain,hello",
        "projdesc.xml",
    };
    for (const std::string &url : refused) {
        SCOPED_TRACE(url);
        Received received;
        FileDownloader downloader(url, received.collector(), received.recorder(), 2);
        try {
            downloader.download();
            ADD_FAILURE() << "no exception";
        } catch (const FileDownloadException &e) {
            // The refusal names the address as given.
            EXPECT_EQ(textOf(e), "only http and https addresses are fetched, refused: " + url);
        }
        EXPECT_TRUE(received.body.empty());
        EXPECT_EQ(received.blocks, 0);
        // No connection is queued on the listener, so none was even attempted.
        EXPECT_FALSE(listener.wasReached());
    }
}

// Redirects are not followed at all, so one to a local file or another service reads nothing
// of it: the body is the redirect's own, empty one. Plain http is not followed either, so what
// an https address asked for never goes on in the clear.
TEST(FileDownloader, ARedirectToAnotherSchemeReadsNothingOfIt)
{
    const LoopbackListener service;
    ASSERT_NE(service.port(), 0);
    // The last location is plain http to a port of the test's own, which is still not followed.
    const std::vector<std::string> locations = {
        "file:///etc/hostname",
        "gopher://127.0.0.1:" + std::to_string(service.port()) + "/_x",
        "http://127.0.0.1:" + std::to_string(service.port()) + "/projdesc.xml",
    };
    for (const std::string &location : locations) {
        SCOPED_TRACE(location);
        // A listener that answers, through the one-shot thread.
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(socket, 4), 0);
        socklen_t length = sizeof(address);
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
        // The answering thread starts before the download, so the request finds the socket already
        // listening.
        std::thread answering = answerOnceWithRedirect(socket, location);
        const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/projdesc.xml";

        Received received;
        FileDownloader downloader(url, received.collector(), nullptr, 2);
        // Bounded should a redirect ever be followed: the service takes the request and never answers.
        common::utils::FileDownloadLimits limits;
        // 5 s, comfortably above the redirect's quick answer.
        limits.maxTotalMilliseconds = 5000;
        downloader.setLimits(limits);
        // No exception is expected: the 302 with its empty body counts as a complete download.
        try {
            downloader.download();
        } catch (const FileDownloadException &e) {
            ADD_FAILURE() << e.what();
        }
        // Join before closing, since the thread still uses the listening socket.
        answering.join();
        ::close(socket);
        EXPECT_TRUE(received.body.empty());
        // The redirect target's port never saw a connection.
        EXPECT_FALSE(service.wasReached());
    }
}

} // namespace

} // namespace vezedtest
