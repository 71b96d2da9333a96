/*
 * Chooses the login for a run. A profile folder's stored login comes first, with --user replacing
 * its name. Otherwise a user name is paired with a password from the environment or the prompt,
 * which is wiped once Cr::ep's result is stored as the digest.
 */
#include "Login.h"

#include "CliError.h"
#include "PasswordPrompt.h"

#include "common/utils/Crypto.h"
#include "vxprotocol/utils/Cr.h"

#include <cstdlib>

namespace vezedcli {

std::optional<Login> chooseLogin(const std::optional<std::string> &userName,
                                 const std::optional<std::string> &profileDirectory, const ProfileReader &readProfile)
{
    // An empty --user is refused before any profile is read, so it can never blank out a profile's
    // stored name.
    if (userName && userName->empty()) {
        throw CliError(ExitCode::USAGE, "--user needs a name");
    }
    if (profileDirectory) {
        Login stored = readProfile(*profileDirectory);
        if (userName) {
            stored.userName = *userName;
        }
        // A profile that names no user, with no --user given, gives no login rather than an error.
        if (stored.userName.empty()) {
            return std::nullopt;
        }
        return stored;
    }
    if (!userName) {
        return std::nullopt;
    }
    std::string password;
    // The environment is checked first, so a set variable means no prompt at all.
    if (const char *fromEnvironment = std::getenv(PASSWORD_VARIABLE)) {
        password = fromEnvironment;
    } else {
        password = PasswordPrompt::ask(*userName);
    }
    Login login{*userName, vxprotocol::utils::Cr::ep(password)};
    // The plain password is wiped as soon as the login holds its derived value.
    common::utils::cryptoClrStr(password);
    return login;
}

} // namespace vezedcli
