#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vezedcli {

// Who logs in, and the password's digest the salted proof is made from (never the password).
struct Login {
    std::string userName;
    std::string passwordDigest;
};

// What a profile folder stores: its user name and the password digest, unscrambled.
using ProfileReader = std::function<Login(const std::string &profileDirectory)>;

// Where the login comes from, in this order:
//  - `profileDirectory`: the profile's digest, and its user name unless `userName` is given;
//  - `userName` with the password in the environment variable PASSWORD_VARIABLE;
//  - `userName` with the password asked for (PasswordPrompt).
// No login when neither a user nor a profile is given, or the profile names no user.
std::optional<Login> chooseLogin(const std::optional<std::string> &userName,
                                 const std::optional<std::string> &profileDirectory, const ProfileReader &readProfile);

inline constexpr const char *PASSWORD_VARIABLE = "VEZED_PASSWORD";

} // namespace vezedcli
