// The profile module's entry (ProfileModule.h): the only symbol the module shows.
#include "CliError.h"
#include "ProfileLoginReader.h"
#include "ProfileModule.h"
#include "TerminalText.h"

#include "common/Log.h"
#include "common/utils/Crypto.h"

#include <exception>
#include <iostream>
#include <string>

namespace {

// The text goes across as a pointer and a size, valid only during the call, so the receiver must
// copy it before returning.
void deliverText(void *receiver, VezedCliProfileDelivery deliver, VezedCliProfilePart part, const std::string &text)
{
    deliver(receiver, part, text.data(), text.size());
}

// The module carries its own copy of the log: it follows the program's --log-level.
void useLogThreshold(int threshold)
{
    // The log's own sink is turned off; records reach standard error only through the callback set
    // below.
    common::Log::setSink(common::LogSink::None);
    if (threshold < 0) {
        // A negative threshold lets only critical records pass and sets no callback to write them.
        common::Log::setThreshold(common::LogLevel::Critical);
        common::Log::setCallback({});
        return;
    }
    common::Log::setThreshold(static_cast<common::LogLevel>(threshold));
    common::Log::setCallback([](common::LogLevel, const std::string &line) { std::cerr << line << '\n'; });
}

} // namespace

extern "C" __attribute__((visibility("default"))) int vezed_cli_read_profile_1(const char *profileDirectory,
                                                                               int logThreshold, void *receiver,
                                                                               VezedCliProfileDelivery deliver)
{
    const std::string directory = profileDirectory;
    try {
        useLogThreshold(logThreshold);
        vezedcli::Login login;
        {
            // The reader's application object and engine end before the program goes on.
            vezedcli::ProfileLoginReader reader;
            login = reader.read(directory);
        }
        deliverText(receiver, deliver, VEZED_CLI_PROFILE_USER_NAME, login.userName);
        deliverText(receiver, deliver, VEZED_CLI_PROFILE_PASSWORD_DIGEST, login.passwordDigest);
        // Wiped only after delivery, by which point the receiver holds its own copy.
        common::utils::cryptoClrStr(login.passwordDigest);
        return 0;
    } catch (const vezedcli::CliError &e) {
        deliverText(receiver, deliver, VEZED_CLI_PROFILE_PROBLEM, e.what());
        // A CliError's own exit code crosses the door as the returned status.
        return static_cast<int>(e.code());
    } catch (const std::exception &e) {
        // Any other exception gives a problem line built from its message, with withoutLocation
        // applied to it.
        deliverText(receiver, deliver, VEZED_CLI_PROFILE_PROBLEM,
                    "cannot read the profile in \"" + directory + "\": " + vezedcli::withoutLocation(e.what()));
    } catch (...) {
        deliverText(receiver, deliver, VEZED_CLI_PROFILE_PROBLEM, "cannot read the profile in \"" + directory + "\"");
    }
    // Reached only from the two catch-all branches, which both report a usage status.
    return static_cast<int>(vezedcli::ExitCode::USAGE);
}
