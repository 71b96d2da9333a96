#pragma once

#include "vxprotocol/Command.h"

#include <string>
#include <string_view>
#include <vector>

namespace vxprotocol {

// The l-value of the salt in a "credentials_resp" answer (docs/kept-texts.md).
inline constexpr std::string_view LVALUE_CREDENTIALS_SALT = "salt";

} // namespace vxprotocol

namespace vxprotocol::utils {

// What a server said about credentials, as bits of one result.
inline constexpr unsigned CRF_AUTHORIZED_ACCESS = 0x001;   // no "unauthorized_access" (also for an empty response)
inline constexpr unsigned CRF_UNAUTHORIZED_ACCESS = 0x002; // "unauthorized_access"
inline constexpr unsigned CRF_READ_ACCESS_DENIED = 0x004;  // "access_denied" for get, get_all, describe, describe_all
inline constexpr unsigned CRF_WRITE_ACCESS_DENIED = 0x008; // "access_denied" for set
inline constexpr unsigned CRF_AUTHORIZED = 0x010;          // password sent, salt received, no refusal
inline constexpr unsigned CRF_WRONG_PASSWORD = 0x020;      // "unauthorized_access" although a password was sent
inline constexpr unsigned CRF_CREDENTIALS_NOT_IN_PLAY = 0x040; // no "credentials" sent and no "unauthorized_access"
inline constexpr unsigned CRF_SALT_RECEIVED = 0x080;
inline constexpr unsigned CRF_NO_CREDENTIALS_COMMAND = 0x100; // "no_command" for "credentials"
inline constexpr unsigned CRF_CREDENTIALS_DISABLED = 0x200;
inline constexpr unsigned CRF_MALFORMED = 0x400; // malformed query or unexpected "access_denied"

class CrResponseAnalyzer {
public:
    // `query` is what the client sent, `response` what came back.
    unsigned analyze(const std::vector<Command> &query, const std::vector<Command> &response);
    std::string getSalt() const { return m_salt; }

private:
    std::string m_salt;
};

} // namespace vxprotocol::utils
