/*
 * Runs the discover sub-command. It checks the two port options and the timeout, broadcasts one
 * discovery query through DiscoveryClient, and gathers answers in a callback that skips repeats
 * and bounds how many answers and services are kept. Kept answers are sorted for a steady order,
 * and the count of answers left out goes to standard error. The list goes to context.out as one
 * JSON line, a text table, or a sentence when nobody answered. Only bad options or a failed
 * discovery end with a status other than OK.
 */
#include "DiscoverCommand.h"

#include "JsonOutput.h"
#include "ServerAddress.h"
#include "TerminalText.h"
#include "TextTable.h"

#include "vxprotocol/v2/DiscoveryClient.h"

#include <boost/json/array.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <algorithm>
#include <exception>
#include <iostream>
#include <tuple>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

using vxprotocol::v2::DiscoveryInfo;

// Joins every service as "PROTOCOL VERSION port PORT", separated by ", ". An answer with no
// services gives empty text.
std::string servicesText(const DiscoveryInfo &info)
{
    std::string text;
    for (const DiscoveryInfo::ServiceInfo &service : info.services) {
        text +=
            (text.empty() ? "" : ", ") + service.protocol + " " + service.protocolVersion + " port " + service.tcpPort;
    }
    return text;
}

// The text is handed on unchanged because DiscoveryClient takes ports as strings. isPortNumber
// decides, and a rejected value becomes a usage error naming the option.
std::string portOption(const po::variables_map &options, const char *name)
{
    const std::string port = options[name].as<std::string>();
    if (!isPortNumber(port)) {
        throw CliError(ExitCode::USAGE, "bad --" + std::string(name) + " \"" + printable(port) +
                                            "\": a number from 1 to 65535 is needed");
    }
    return port;
}

} // namespace

std::string DiscoverCommand::summary() const
{
    return "The applications that answer the discovery broadcast.";
}

std::string DiscoverCommand::details() const
{
    return "Broadcast a discovery query on every local IPv4 network, as the panel's settings wizard does, and "
           "list the applications that answer: address, name, type, version, uid and services."
           "\n\n"
           "Listens for --timeout MS after the query went out; an application heard on several networks is "
           "listed once per address. No answer is no failure: the list is empty.";
}

void DiscoverCommand::addOptions(po::options_description &options) const
{
    options.add_options() //
        ("query-port", po::value<std::string>()->value_name("PORT")->default_value(DEFAULT_PORT),
         "UDP port the servers listen on") //
        ("response-port", po::value<std::string>()->value_name("PORT")->default_value(DEFAULT_PORT),
         "UDP port the answers come to") //
        ("timeout,t", po::value<int>()->value_name("MS")->default_value(DEFAULT_TIMEOUT_MS), "how long to listen");
}

ExitCode DiscoverCommand::run(const po::variables_map &options, const std::vector<std::string> &,
                              const RunContext &context) const
{
    const std::string queryPort = portOption(options, "query-port");
    const std::string responsePort = portOption(options, "response-port");
    const int timeout = options["timeout"].as<int>();
    // Checked before any socket is opened, so a zero, negative or over-ten-minute timeout costs no
    // broadcast.
    if (timeout < 1 || timeout > 600000) {
        throw CliError(ExitCode::USAGE, "--timeout must be from 1 to 600000 ms, not " + std::to_string(timeout));
    }

    std::vector<DiscoveryInfo> answers;
    std::size_t dropped = 0;
    try {
        vxprotocol::v2::DiscoveryClient client(queryPort, responsePort, static_cast<unsigned long long>(timeout),
                                               vxprotocol::v2::DCF_SHRINK_TIMEOUT | vxprotocol::v2::DCF_PER_INTERFACE);
        // Runs for each answer as it arrives. The checks come in this order so a repeat of a kept
        // answer is skipped and never counted in dropped; dropped counts only new answers past
        // MAX_APPLICATIONS. The callback returns true on every path.
        client.doDiscovery([&](DiscoveryInfo &&info) {
            if (std::find(answers.begin(), answers.end(), info) != answers.end()) {
                return true;
            }
            if (answers.size() == MAX_APPLICATIONS) {
                ++dropped;
                return true;
            }
            // Services past MAX_SERVICES are cut off, keeping the first 16 in the order received.
            if (info.services.size() > MAX_SERVICES) {
                info.services.resize(MAX_SERVICES);
            }
            answers.push_back(std::move(info));
            return true;
        });
    } catch (const std::exception &e) {
        throw CliError(ExitCode::COMMUNICATION, "discovery failed: " + withoutLocation(e.what()));
    }
    std::sort(answers.begin(), answers.end(), [](const DiscoveryInfo &a, const DiscoveryInfo &b) {
        return std::tie(a.ip, a.uid, a.name) < std::tie(b.ip, b.uid, b.name);
    });
    if (dropped != 0) {
        // Goes to standard error, so the single JSON line on context.out is left alone for
        // scripts.
        std::cerr << "vezed-cli: " << dropped << " more answers left out (at most " << MAX_APPLICATIONS << ")\n";
    }

    if (context.json) {
        boost::json::array applications;
        for (const DiscoveryInfo &info : answers) {
            boost::json::array services;
            for (const DiscoveryInfo::ServiceInfo &service : info.services) {
                // A port that passes isPortNumber becomes a JSON number; otherwise the server's
                // text is kept as a string. This way std::stoi only ever sees text that passed the
                // check.
                services.push_back(boost::json::object{{"protocol", jsonText(service.protocol)},
                                                       {"version", jsonText(service.protocolVersion)},
                                                       {"port", isPortNumber(service.tcpPort)
                                                                    ? boost::json::value(std::stoi(service.tcpPort))
                                                                    : jsonText(service.tcpPort)}});
            }
            applications.push_back(boost::json::object{{"address", jsonText(info.ip)},
                                                       {"name", jsonText(info.name)},
                                                       {"type", jsonText(info.type)},
                                                       {"version", jsonText(info.version)},
                                                       {"uid", jsonText(info.uid)},
                                                       {"services", std::move(services)}});
        }
        printJsonLine(context.out, {{"command", "discover"}, {"applications", std::move(applications)}});
    } else if (answers.empty()) {
        context.out << "no application answered within " << timeout << " ms\n";
    } else {
        TextTable table({"ADDRESS", "NAME", "TYPE", "VERSION", "UID", "SERVICES"});
        for (const DiscoveryInfo &info : answers) {
            table.addRow({info.ip, info.name, info.type, info.version, info.uid, servicesText(info)});
        }
        table.print(context.out);
    }
    return ExitCode::OK;
}

} // namespace vezedcli
