#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace vezudesim {

// Users with their rights, and the salts handed out to them. A proof is accepted once per
// salt: the salt is used up by the request that carries it, so a recorded request cannot be
// replayed.
class CredentialsBook {
public:
    struct User {
        std::string digest; // ep(password)
        bool read = false;
        bool write = false;
    };

    // Salts kept per user name; older ones lapse.
    static constexpr std::size_t MAX_SALTS_PER_USER = 64;
    // Names that get salts without being users; keeps a flood of made-up names bounded.
    static constexpr std::size_t MAX_NAMES = 4096;

    void addUser(const std::string &name, const std::string &password, bool read, bool write);
    bool hasUsers() const;

    // A fresh random salt for `userName`, remembered until used or lapsed.
    std::string issueSalt(const std::string &userName);

    // The user, when `proof` is pps(digest, salt) for one of the salts issued to the name;
    // that salt is used up.
    const User *verify(const std::string &userName, const std::string &proof);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, User> m_users;
    std::map<std::string, std::deque<std::string>> m_salts;
};

} // namespace vezudesim
