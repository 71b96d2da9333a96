#pragma once

#include "Login.h"
#include "ProfileModule.h"

#include <string>
#include <vector>

namespace vezedcli {

// Reads profiles through the profile module (ProfileModule.h), loaded at the first read and
// kept to the program's end (it holds Qt, which is never unloaded). The module is looked for
// beside the program (the build tree) and then where an installation puts it,
// `moduleDirectoryFromProgram` relative to the program's folder; never on the library path
// or in the working folder, so no other file of that name is ever run.
class ProfileModuleLoader {
public:
    explicit ProfileModuleLoader(std::string moduleDirectoryFromProgram);

    // Throws CliError (usage) when the module is missing or not one this program can use,
    // and whatever the module reports for the profile (usage for a missing or unreadable one).
    Login read(const std::string &profileDirectory);

    // Where the module is looked for, in that order.
    std::vector<std::string> candidates() const;

private:
    ProfileModuleEntry entry();

    std::string m_moduleDirectoryFromProgram;
    ProfileModuleEntry m_entry = nullptr;
};

} // namespace vezedcli
