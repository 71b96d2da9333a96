// vezed-cli: the panel's libraries on the command line, for commissioning without a window.
#include "CommandLine.h"
#include "DescribeCommand.h"
#include "DiscoverCommand.h"
#include "GetCommand.h"
#include "HistoryCommand.h"
#include "JournalCommand.h"
#include "KeyFingerprintCommand.h"
#include "ProfileModuleLoader.h"
#include "ProjectsCommand.h"
#include "SetCommand.h"
#include "VerifyCommand.h"
#include "WatchCommand.h"

#include "common/Log.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    // Records go nowhere unless --log-level sends them to standard error: standard output is
    // the answer, which scripts read.
    common::Log::setSink(common::LogSink::None);
    common::Log::setThreshold(common::LogLevel::Critical);

    std::vector<std::unique_ptr<vezedcli::Subcommand>> commands;
    commands.push_back(std::make_unique<vezedcli::DiscoverCommand>());
    commands.push_back(std::make_unique<vezedcli::DescribeCommand>());
    commands.push_back(std::make_unique<vezedcli::GetCommand>());
    commands.push_back(std::make_unique<vezedcli::SetCommand>());
    commands.push_back(std::make_unique<vezedcli::WatchCommand>());
    commands.push_back(std::make_unique<vezedcli::ProjectsCommand>());
    commands.push_back(std::make_unique<vezedcli::VerifyCommand>());
    commands.push_back(std::make_unique<vezedcli::KeyFingerprintCommand>());
    commands.push_back(std::make_unique<vezedcli::JournalCommand>());
    commands.push_back(std::make_unique<vezedcli::HistoryCommand>());
    // Profiles are read by a module of their own, loaded only when one is asked for: it maps Qt.
    vezedcli::ProfileModuleLoader profiles(VEZED_CLI_PROFILE_MODULE_DIRECTORY);
    const vezedcli::CommandLine commandLine(
        std::move(commands), [&profiles](const std::string &directory) { return profiles.read(directory); });
    return commandLine.run(argc, argv);
}
