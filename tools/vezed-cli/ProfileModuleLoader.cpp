/*
 * Finds, loads and calls the profile module across its plain C door. candidates builds the two
 * places the module may be from /proc/self/exe. entry loads the first one that exists, caches its
 * entry and never unloads it. read calls that entry with an Answer as the receiver, and take fills
 * the Answer one part at a time. Any failure to find or load the module ends in refuse's usage
 * error, which points the user to --user instead.
 */
#include "ProfileModuleLoader.h"

#include "CliError.h"

#include "common/Log.h"
#include "common/utils/Crypto.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <new>
#include <utility>

namespace vezedcli {

namespace {

// The folder the running program was started from, symbolic links resolved: the loader's own
// idea of the program, not argv[0], which the caller chooses.
std::string programDirectory()
{
    std::array<char, 4096> path{};
    // One byte of the buffer is kept free; readlink adds no terminator, so the returned length is
    // what delimits the path.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    // For example, /a/b/prog gives /a/b; a path without a slash gives an empty folder, which
    // candidates treats as unknown.
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

// Filled by take during the module's call; broken marks a part that is unknown or could not be
// stored.
struct Answer {
    Login login;
    std::string problem;
    bool broken = false;
};

// noexcept and the bad_alloc catch keep any exception from crossing back into the module's C
// caller, as the door requires.
void take(void *receiver, int part, const char *text, std::size_t size) noexcept
{
    auto *answer = static_cast<Answer *>(receiver);
    try {
        switch (part) {
        case VEZED_CLI_PROFILE_USER_NAME:
            answer->login.userName.assign(text, size);
            break;
        case VEZED_CLI_PROFILE_PASSWORD_DIGEST:
            answer->login.passwordDigest.assign(text, size);
            break;
        case VEZED_CLI_PROFILE_PROBLEM:
            answer->problem.assign(text, size);
            break;
        default:
            // An unknown part marks the answer broken, so read refuses it even when the status is
            // 0.
            answer->broken = true;
            break;
        }
    } catch (const std::bad_alloc &) {
        answer->broken = true;
    }
}

[[noreturn]] void refuse(const std::string &problem)
{
    throw CliError(ExitCode::USAGE, "cannot use --profile: " + problem +
                                        "; give --user NAME with the password in VEZED_PASSWORD or when asked");
}

} // namespace

ProfileModuleLoader::ProfileModuleLoader(std::string moduleDirectoryFromProgram)
    : m_moduleDirectoryFromProgram(std::move(moduleDirectoryFromProgram))
{
}

std::vector<std::string> ProfileModuleLoader::candidates() const
{
    const std::string directory = programDirectory();
    if (directory.empty()) {
        return {};
    }
    // Beside the program first (the build tree), then the installed place relative to the
    // program's folder.
    return {directory + "/" + PROFILE_MODULE_FILE,
            directory + "/" + m_moduleDirectoryFromProgram + "/" + PROFILE_MODULE_FILE};
}

ProfileModuleEntry ProfileModuleLoader::entry()
{
    // Cached, so the module is loaded at most once per loader.
    if (m_entry != nullptr) {
        return m_entry;
    }
    const std::vector<std::string> paths = candidates();
    for (const std::string &path : paths) {
        // A missing file moves on to the next candidate; one that exists but fails to load is
        // refused, not skipped.
        if (::access(path.c_str(), F_OK) != 0) {
            continue;
        }
        // Loaded by its full path only; kept, since Qt inside it cannot be unloaded.
        void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char *error = ::dlerror();
            std::string reason = error != nullptr ? error : "unknown reason";
            // The loader names the file first; the line names it once.
            if (reason.rfind(path + ": ", 0) == 0) {
                reason.erase(0, path.size() + 2);
            }
            refuse("cannot load the profile reader " + path + ": " + reason);
        }
        void *found = ::dlsym(handle, PROFILE_MODULE_ENTRY);
        if (found == nullptr) {
            ::dlclose(handle);
            refuse("the profile reader " + path + " is from another build (it has no " + PROFILE_MODULE_ENTRY + ")");
        }
        m_entry = reinterpret_cast<ProfileModuleEntry>(found);
        return m_entry;
    }
    if (paths.empty()) {
        refuse("the program's own folder is unknown, so its profile reader cannot be found");
    }
    // Reached only when candidates gave both paths and neither exists, so front and back are the
    // two paths.
    refuse("no profile reader: neither " + paths.front() + " nor " + paths.back() + " exists");
}

Login ProfileModuleLoader::read(const std::string &profileDirectory)
{
    const ProfileModuleEntry readProfile = entry();
    // The module's own records follow --log-level, which is all that lowers the threshold.
    const common::LogLevel threshold = common::Log::getThreshold();
    // A threshold below Critical passes on as its number; Critical or above becomes -1, so the
    // module writes no log.
    const int moduleThreshold = threshold < common::LogLevel::Critical ? static_cast<int>(threshold) : -1;
    Answer answer;
    const int status = readProfile(profileDirectory.c_str(), moduleThreshold, &answer, take);
    // A broken answer is refused even with status 0, and any digest already received is wiped
    // first.
    if (status != 0 || answer.broken) {
        common::utils::cryptoClrStr(answer.login.passwordDigest);
        const ExitCode code =
            status == static_cast<int>(ExitCode::COMMUNICATION) ? ExitCode::COMMUNICATION : ExitCode::USAGE;
        // The module's own problem line is used when it sent one; otherwise a generic line names
        // the folder.
        throw CliError(code, answer.problem.empty() ? "cannot read the profile in \"" + profileDirectory + "\""
                                                    : answer.problem);
    }
    return std::move(answer.login);
}

} // namespace vezedcli
