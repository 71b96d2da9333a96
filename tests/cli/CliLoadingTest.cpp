// What vezed-cli loads, and when: the libraries each run maps, and where the program finds the
// module that reads profiles. The program under test (VEZED_CLI) lies in a folder of this build tree that each
// case lays out afresh: as the build leaves it (the module beside the program), as an
// installation does, and with the module missing, broken, from another build or only on the
// library path. The build's own files are linked in, not rebuilt.
#include "CliProcess.h"
#include "CliTestServer.h"
#include "TextPattern.h"

#include "common/Log.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

using clitest::CliResult;
using clitest::CliTestServer;

const fs::path PROGRAM = VEZED_CLI;
const fs::path LAYOUT = PROGRAM.parent_path().parent_path();
constexpr const char *MODULE_FILE = "vezed-cli-profile.so";

enum class Module {
    None,
    // The module the build made.
    Built,
    // A file of the module's name that is no library.
    NotALibrary,
    // A library without this build's entry.
    OtherDoor,
};

// The same file as the build's where the file system allows, a copy elsewhere.
void place(const fs::path &source, const fs::path &target)
{
    fs::create_directories(target.parent_path());
    boost::system::error_code error;
    fs::create_hard_link(source, target, error);
    if (error) {
        fs::copy_file(source, target);
    }
}

// The program, and the module (when any) in `directory`, relative to the program's folder.
void layOut(Module module, const std::string &directory)
{
    fs::remove_all(LAYOUT);
    place(VEZED_CLI_BUILT, PROGRAM);
    const fs::path target = PROGRAM.parent_path() / directory / MODULE_FILE;
    switch (module) {
    case Module::None:
        break;
    case Module::Built:
        place(VEZED_CLI_PROFILE_MODULE, target);
        break;
    case Module::NotALibrary:
        fs::create_directories(target.parent_path());
        vezedtest::writeFile(target.string(), "not a library\n");
        break;
    case Module::OtherDoor:
        place(VEZED_CLI_OTHER_DOOR_MODULE, target);
        break;
    }
}

std::vector<std::string> profileLogin(const CliTestServer &server)
{
    return {"get", server.address(), "T1", "--profile", server.profile("good")};
}

class CliLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite() { common::Log::setThreshold(common::LogLevel::Warning); }
    void TearDown() override { fs::remove_all(LAYOUT); }
};

struct ModuleCase {
    const char *name;
    Module module;
    // Relative to the program's folder.
    std::string directory;
    // NAME=VALUE entries for the program's environment.
    std::vector<std::string> environment;
    int exitCode;
    // ECMAScript patterns searched in standard output and standard error.
    std::string out;
    std::string err;
};

// Whatever the module's trouble: exit 2 with one line that says what is wrong and what to do
// instead, before anything is sent to the server.
const std::string INSTEAD = "; give --user NAME with the password in VEZED_PASSWORD or when asked\n$";

TEST_F(CliLoading, TheProfileModuleIsFoundBesideTheProgramOrWhereInstalledElseAClearError)
{
    const ModuleCase cases[] = {
        {"beside the program (the build tree)", Module::Built, ".", {}, 0, "^NAME +VALUE\nT1 +20\n$", "^$"},
        {"installed", Module::Built, VEZED_CLI_PROFILE_MODULE_DIRECTORY, {}, 0, "^NAME +VALUE\nT1 +20\n$", "^$"},
        {"missing",
         Module::None,
         ".",
         {},
         2,
         "^$",
         "^vezed-cli: cannot use --profile: no profile reader: neither .*/bin/vezed-cli-profile\\.so nor "
         ".*/vezed-cli-profile\\.so exists" +
             INSTEAD},
        {"only on the library path",
         Module::Built,
         "../elsewhere",
         {"LD_LIBRARY_PATH=" + (LAYOUT / "elsewhere").string()},
         2,
         "^$",
         "^vezed-cli: cannot use --profile: no profile reader: neither .* exists" + INSTEAD},
        {"not a library",
         Module::NotALibrary,
         ".",
         {},
         2,
         "^$",
         "^vezed-cli: cannot use --profile: cannot load the profile reader .*/bin/vezed-cli-profile\\.so: [^/]+" +
             INSTEAD},
        {"from another build",
         Module::OtherDoor,
         ".",
         {},
         2,
         "^$",
         "^vezed-cli: cannot use --profile: the profile reader .*/bin/vezed-cli-profile\\.so is from another build "
         "\\(it has no vezed_cli_read_profile_1\\)" +
             INSTEAD},
    };
    for (const ModuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        layOut(c.module, c.directory);
        CliTestServer server;
        const CliResult result = clitest::runCli(profileLogin(server), c.environment);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode) << "out: " << result.out << "\nerr: " << result.err;
        EXPECT_TRUE(clitest::containsPattern(result.out, c.out)) << "out: " << result.out;
        EXPECT_TRUE(clitest::containsPattern(result.err, c.err)) << "err: " << result.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(server.exchanges(), 0U);
        }
    }
}

// What the dynamic loader maps, as it reports it (LD_DEBUG=files names every library it loads,
// those the program needs and those opened later): Qt only for a profile, libcrypto only for
// what uses it (here the login proof), libsqlite3 only for the history commands.
TEST_F(CliLoading, EachLibraryOnlyForWhatUsesIt)
{
    struct MapCase {
        const char *name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        // ECMAScript patterns of the libraries' lines in the loader's report.
        std::vector<std::string> mapped;
        std::vector<std::string> notMapped;
    };
    const std::string qt = "file=libQt6";
    const std::string profileModule = "file=.*/vezed-cli-profile\\.so";
    const std::string crypto = "file=libcrypto\\.so";
    const std::string sqlite = "file=libsqlite3\\.so";
    layOut(Module::Built, ".");
    CliTestServer server;
    const MapCase cases[] = {
        {"--version", {"--version"}, {}, {}, {qt, profileModule, crypto, sqlite}},
        {"get with a password",
         {"get", server.address(), "T1", "--user", "operator"},
         {"VEZED_PASSWORD=secret"},
         {crypto},
         {qt, profileModule, sqlite}},
        {"get with a profile", profileLogin(server), {}, {qt, profileModule, crypto}, {}},
    };
    for (const MapCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> environment = c.environment;
        environment.push_back("LD_DEBUG=files");
        const CliResult result = clitest::runCli(c.arguments, environment);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The loader's report is there: the C library is in every run.
        EXPECT_TRUE(clitest::containsPattern(result.err, "file=libc\\.so")) << result.err;
        for (const std::string &library : c.mapped) {
            EXPECT_TRUE(clitest::containsPattern(result.err, library)) << library << " is not mapped:\n" << result.err;
        }
        for (const std::string &library : c.notMapped) {
            EXPECT_FALSE(clitest::containsPattern(result.err, library)) << library << " is mapped:\n" << result.err;
        }
    }
}

} // namespace
