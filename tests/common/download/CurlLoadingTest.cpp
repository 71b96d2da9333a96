#include "common/Exceptions.h"
#include "common/utils/Curl.h"
#include "common/utils/FileDownloader.h"

#include "MappedLibraries.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace vezedtest {

namespace {

// Whether libcurl is mapped into this process. This program does not link it.
bool curlIsLoaded()
{
    return libraryIsMapped("/libcurl");
}

// A loopback port bound but not listening while the object lives: a connection is refused.
class RefusingPort {
public:
    RefusingPort() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~RefusingPort()
    {
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

} // namespace

// The program keeps a guard from its start, yet a run that downloads nothing must not pay for
// libcurl and what it brings: the library comes with the first transfer, and a transfer's
// error is still told in libcurl's own words.
TEST(CurlLoading, TheFirstDownloadLoadsTheLibraryNotTheGuard)
{
    const common::utils::Curl guard(common::utils::CF_CURL_GLOBAL_ALL);
    ASSERT_FALSE(curlIsLoaded()) << "libcurl was loaded before any download";

    // An address that is never fetched does not load it either.
    common::utils::FileDownloader refused(
        "file:///etc/passwd", [](const char *, std::uint64_t size) { return size; }, nullptr, 5);
    EXPECT_THROW(refused.download(), common::utils::FileDownloadException);
    EXPECT_FALSE(curlIsLoaded()) << "libcurl was loaded for an address that is not fetched";

    const RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/projects/demo.xml";
    common::utils::FileDownloader downloader(
        url, [](const char *, std::uint64_t size) { return size; }, nullptr, 5);
    try {
        downloader.download();
        FAIL() << "a refused connection was reported as a download";
    } catch (const common::utils::FileDownloadException &e) {
        EXPECT_NE(
            std::string(e.what()).find("an error occurred: (Couldn't connect to server) during processing url: " + url),
            std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(curlIsLoaded());
}

} // namespace vezedtest
