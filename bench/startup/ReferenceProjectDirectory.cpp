/*
 * Prepares the benchmark's working directory once. It copies the build's update tree, rewrites the
 * update address in its XML descriptors to the port of an update server run here, then runs the
 * demo preparer against that server, giving it a closed loopback port as its server. Any failure
 * leaves its reason in m_error.
 */
#include "startup/ReferenceProjectDirectory.h"

#include "startup/ChildProcess.h"

#include "UpdateServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace startupbench {

namespace fs = std::filesystem;

namespace {

constexpr auto PREPARATION_LIMIT = std::chrono::seconds(120);
constexpr const char *BUILT_UPDATE_ADDRESS = "127.0.0.1:8080";

// A port on 127.0.0.1 that was free a moment ago and that nothing listens on now: connecting
// to it is refused at once.
int closedLoopbackPort()
{
    // Binding to port 0 lets the kernel choose a free port; closing the socket without listening
    // leaves nothing there, so a later connect is refused. Gives -1 when no socket or port was
    // had.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

std::string readWhole(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ReferenceProjectDirectory::ReferenceProjectDirectory(std::string base)
    : m_base(std::move(base)), m_workingDirectory(m_base + "/run"), m_publishedTree(m_base + "/update-tree")
{
    // Called without an error_code, create_directories throws when it fails.
    fs::create_directories(m_workingDirectory);
    fs::create_directories(m_publishedTree);
}

// The build's update tree with the package addresses in its descriptors moved to the port the
// update server really has.
bool ReferenceProjectDirectory::publishUpdateTree(const std::string &from, int port)
{
    std::error_code failure;
    // overwrite_existing lets the copy replace files already in the published tree.
    fs::copy(from, m_publishedTree, fs::copy_options::recursive | fs::copy_options::overwrite_existing, failure);
    if (failure) {
        m_error = "cannot copy the update tree " + from + ": " + failure.message();
        return false;
    }
    const std::string published = "127.0.0.1:" + std::to_string(port);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(m_publishedTree)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") {
            continue;
        }
        std::string text = readWhole(entry.path());
        for (auto at = text.find(BUILT_UPDATE_ADDRESS); at != std::string::npos;
             at = text.find(BUILT_UPDATE_ADDRESS, at + published.size())) {
            text.replace(at, std::char_traits<char>::length(BUILT_UPDATE_ADDRESS), published);
        }
        // Each descriptor is written back, even one that held no address.
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
    }
    return true;
}

bool ReferenceProjectDirectory::prepare(const std::string &demoPreparer, const std::string &updateTree)
{
    const int serverPort = closedLoopbackPort();
    if (serverPort <= 0) {
        m_error = "no free loopback port";
        return false;
    }
    // Port 0 lets the server take any free port; the tree is published after start so its
    // descriptors can name the port it really has.
    vezudesim::UpdateServer updates(m_publishedTree, "127.0.0.1", 0);
    updates.start();
    if (!publishUpdateTree(updateTree, updates.port())) {
        return false;
    }

    ChildProcess preparer;
    const ChildProcess::Spec spec{demoPreparer,
                                  {"--host", "127.0.0.1", "--port", std::to_string(serverPort), "--descriptor",
                                   updates.url("/projects/demo-5.1.2.xml")},
                                  m_workingDirectory,
                                  {"QT_QPA_PLATFORM=offscreen"},
                                  m_base + "/prepare.log"};
    if (!preparer.start(spec)) {
        m_error = "cannot start " + demoPreparer;
        return false;
    }
    const ChildProcess::Ending ending = preparer.wait(PREPARATION_LIMIT);
    // Stopped as soon as the preparer has ended, whether it succeeded or not.
    updates.stop();
    if (ending.timedOut || ending.exitCode != 0) {
        m_error = "the demo preparer failed (exit code " + std::to_string(ending.exitCode) + "), see " + spec.logFile;
        return false;
    }
    return true;
}

} // namespace startupbench
