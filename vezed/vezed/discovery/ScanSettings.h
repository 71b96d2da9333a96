#pragma once

#include "vezed/connection/ConnectionSettings.h"
#include "vezed/discovery/CycleLimits.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace vezed::profiles {
class ProfileConfig;
}

namespace vezed::discovery {

// What the discovery workers work with, written on the user-interface thread and read by the
// workers once per cycle. Shared by the manager and every worker it started, so a worker that
// outlives its manager still reads valid memory.
class ScanSettings {
public:
    struct Values {
        // The profile's settings as a connection to its server would take them: the time-outs,
        // the discovery ports, the credentials (the password kept scrambled; the worker
        // unscrambles its own copy), and the application the profile was made for and where
        // the profile reaches it (only there may it be given the login proof).
        ConnectionSettings profile;
        std::string language;
        CycleLimits limits;
    };

    // Copies the profile's values without switching discovery on.
    void copyProfile(const profiles::ProfileConfig &profile);
    // Copies the profile's values and switches discovery on; null switches it off.
    void setProfile(const profiles::ProfileConfig *profile);
    bool hasProfile() const { return m_hasProfile.load(); }

    void setLanguage(std::string language);
    void setLimits(const CycleLimits &limits);
    Values values() const;

    // The application the operator picked, by uid and address; none when not given.
    void select(std::optional<std::pair<std::string, std::string>> uidAndIp);
    // Whether the login proof may go to the service at `ip`:`port` of the application with
    // `uid`: only the operator's choice and the profile's application at the profile's address
    // get it. A uid is anyone's to copy, and a proof handed to a copy can be guessed from
    // offline.
    bool mayProve(const std::string &uid, const std::string &ip, const std::string &port) const;

private:
    void copyLocked(const profiles::ProfileConfig &profile);

    mutable std::mutex m_mutex;
    Values m_values;
    std::optional<std::pair<std::string, std::string>> m_selected;
    std::atomic<bool> m_hasProfile{false};
};

} // namespace vezed::discovery
