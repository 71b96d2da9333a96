#pragma once

#include "Login.h"

#include <memory>
#include <string>

class QCoreApplication;

namespace vezedcli {

// Reads the login a profile folder stores, through a QML engine as the panel reads its
// profiles (its "profcfg.qml" is a QML document): the user name and the password digest,
// unscrambled (an empty digest where none is stored, which the panel would prove as it is).
// The engine needs an application object, which only a run that reads a profile makes; the
// reader owns it, so it must end before main() does. It lives in the profile module
// (ProfileModule.h), which the program loads only for --profile.
class ProfileLoginReader {
public:
    ProfileLoginReader();
    ~ProfileLoginReader();

    ProfileLoginReader(const ProfileLoginReader &) = delete;
    ProfileLoginReader &operator=(const ProfileLoginReader &) = delete;

    // Throws CliError (usage) for a folder without a readable profile.
    Login read(const std::string &profileDirectory);

private:
    void ensureApplication();

    int m_argc = 1;
    char m_name[10] = "vezed-cli";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_application;
};

} // namespace vezedcli
