#pragma once

#include <string>

namespace vxprotocol::utils {

// Credentials of one user for the salted challenge-response: the password itself never
// travels, only ep(ep(password) + salt), and every salt is used once.
class Cr {
public:
    Cr(std::string userName, const std::string &password, bool passwordIsDigest, bool readPermission,
       bool writePermission);

    const std::string &un() const { return m_userName; }
    std::string gs() const { return m_salt; }
    bool hrp() const { return m_readPermission; }
    bool hwp() const { return m_writePermission; }

    // The digest: SHA-256 folded to 16 bytes, as 32 lower-case hex characters.
    static std::string ep(const std::string &text);
    // The proof for one salt: ep(digest + salt).
    static std::string pps(const std::string &digest, const std::string &salt);
    std::string pps() const;
    // True when `text` is the proof for the own digest and salt.
    bool mp(const std::string &text) const;

    // A new salt: SHA-1 of the real-time clock reading, as 40 lower-case hex characters.
    static std::string grs();
    // Replaces the own salt with a new one and returns it.
    std::string gns();

private:
    std::string m_userName;
    std::string m_digest;
    std::string m_salt;
    bool m_readPermission;
    bool m_writePermission;
};

} // namespace vxprotocol::utils
