#pragma once

#include "vezed/connection/ConnectionSettings.h"

#include <mutex>
#include <string>

namespace vezed {

// Where the server is: first where the settings say, later wherever discovery last found the
// configured application's service.
class ServerLocator {
public:
    struct Address {
        std::string host;
        std::string port;
    };

    explicit ServerLocator(const ConnectionSettings &settings);

    ServerLocator(const ServerLocator &) = delete;
    ServerLocator &operator=(const ServerLocator &) = delete;

    // Any thread.
    Address address() const;
    std::string host() const;
    std::string port() const;

    // Asks the network for the service and moves the address to the first answer that
    // offers it; the address stays when nothing answers. Does nothing unless discovery is
    // configured completely. Blocks for up to the discovery time-out.
    void discover();

private:
    const std::string m_appName;
    const std::string m_appServiceName;
    const std::string m_appServiceVersion;
    const std::string m_discoveryQueryPort;
    const std::string m_discoveryResponsePort;
    const int m_discoveryTimeout;

    // Written by discovery, read by anyone.
    mutable std::mutex m_mutex;
    Address m_current;
};

} // namespace vezed
