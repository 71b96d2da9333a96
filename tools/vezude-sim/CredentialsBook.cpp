/*
 * Keeps users and the salts issued to each name under one mutex. issueSalt records a random salt
 * for a name, and verify accepts a proof that matches any salt still held for that name, then
 * removes that salt so the same proof fails next time.
 */
#include "CredentialsBook.h"

#include "vxprotocol/utils/Cr.h"

#include "common/Exceptions.h"
#include "common/utils/Crypto.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>

namespace vezudesim {

void CredentialsBook::addUser(const std::string &name, const std::string &password, bool read, bool write)
{
    std::lock_guard lock(m_mutex);
    // Adding a name again replaces its digest and rights. Only the result of ep is stored, never
    // the password.
    m_users[name] = User{vxprotocol::utils::Cr::ep(password), read, write};
}

bool CredentialsBook::hasUsers() const
{
    std::lock_guard lock(m_mutex);
    return !m_users.empty();
}

std::string CredentialsBook::issueSalt(const std::string &userName)
{
    // Random rather than clock-based: a server's challenge must not be guessable.
    std::array<unsigned char, 20> bytes{};
    // RAND_bytes returns 1 on success; any other result throws, so no salt is issued from unfilled
    // bytes.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        COMMON_THROW(common::Exception, "RAND_bytes() failed");
    }
    // Base16 gives two characters per byte, so the 20 bytes become a 40-character salt.
    std::string salt = common::utils::cryptoBase16Encode(bytes.data(), bytes.size());

    std::lock_guard lock(m_mutex);
    // Once 4096 names hold salts, a new name evicts the salts of the name that sorts first in the
    // map, not the oldest one. A name already present never evicts.
    if (m_salts.size() >= MAX_NAMES && m_salts.count(userName) == 0) {
        m_salts.erase(m_salts.begin());
    }
    std::deque<std::string> &salts = m_salts[userName];
    salts.push_back(salt);
    // With 64 salts held, the 65th pushes out the oldest, and a proof made with that salt fails
    // afterwards.
    if (salts.size() > MAX_SALTS_PER_USER) {
        salts.pop_front();
    }
    return salt;
}

const CredentialsBook::User *CredentialsBook::verify(const std::string &userName, const std::string &proof)
{
    std::lock_guard lock(m_mutex);
    const auto user = m_users.find(userName);
    const auto salts = m_salts.find(userName);
    if (user == m_users.end() || salts == m_salts.end()) {
        return nullptr;
    }
    std::deque<std::string> &issued = salts->second;
    // Every held salt is tried in order, so the proof need not use the newest one.
    const auto match = std::find_if(issued.begin(), issued.end(), [&](const std::string &salt) {
        return vxprotocol::utils::Cr::pps(user->second.digest, salt) == proof;
    });
    if (match == issued.end()) {
        return nullptr;
    }
    // Only the matched salt is removed; the name's other salts stay usable.
    issued.erase(match);
    return &user->second;
}

} // namespace vezudesim
