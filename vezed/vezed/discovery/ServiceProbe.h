#pragma once

#include "vezed/discovery/CycleLimits.h"

#include "vxprotocol/Command.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vezed {
class UserProjectConfigLoader;
}

namespace vezed::discovery {

class ServiceInfo;

// Asks one "vxprotocol" service of a discovered application what the operator needs to pick
// it: whether the profile's credentials are good there, where it is reached from outside its
// network, and which user projects it offers (their descriptors are downloaded side by side).
// Every exchange opens a connection of its own and is bounded as a whole by the server
// time-out. The login proof goes only where the caller allows it: elsewhere the probe asks for
// a salt and stops there. Runs on the application manager's worker thread and its pool: one
// probe serves several services at once.
class ServiceProbe {
public:
    struct Settings {
        int serverTimeoutMs = 0;
        std::string userName;
        // The password's digest, as the credentials challenge needs it.
        std::string passwordDigest;
        // Picks the comment of each project in the descriptors.
        std::string language;
        CycleLimits limits;
        // Raised when the probe's results are no longer wanted: exchanges and downloads under
        // way give up.
        const std::atomic<bool> *stop = nullptr;
    };

    explicit ServiceProbe(Settings settings);

    // Fills `service` (credentials status, WAN address, user projects) from the service at
    // `host` and the service's port. Without `mayProve` a service that wants a password is
    // marked CS_NOT_TRIED and asked nothing more. Returns how many descriptor addresses were
    // left out for the bound. Throws when an exchange fails or its answer is malformed, and a
    // common::StoppedException when the stop cut an exchange short.
    std::size_t probe(const std::string &host, ServiceInfo &service, bool mayProve) const;

    // Fetches one descriptor into `loader`. Never throws: a failed download is logged and
    // ends only itself.
    void downloadUserProjectConfig(const std::string &url,
                                   const std::shared_ptr<UserProjectConfigLoader> &loader) const;

private:
    using Commands = std::vector<vxprotocol::Command>;

    void exchange(const std::string &host, const std::string &port, const Commands &query, Commands &response) const;
    std::size_t loadUserProjects(const std::string &urls, ServiceInfo &service) const;
    bool stopped() const { return m_settings.stop != nullptr && m_settings.stop->load(); }

    Settings m_settings;
};

} // namespace vezed::discovery
