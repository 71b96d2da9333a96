// vezude-sim: a stand-in for a ze-vezude automation server, for tests and the demo.
#include "Simulator.h"

#include "common/Log.h"

#include <boost/program_options.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <semaphore.h>
#include <sstream>

namespace po = boost::program_options;

namespace {

// It is initialised before sigaction installs the handler, so a signal never posts an
// uninitialised semaphore.
sem_t g_stopSignal; // sem_post is async-signal-safe: the handler only wakes main()

// Installed for SIGINT and SIGTERM; every signal raises the count by one, which releases main's
// single wait.
void onSignal(int)
{
    sem_post(&g_stopSignal);
}

// Matches the exact lower-case words only, so "Close" throws; that exception reaches main's option
// handler and gives exit status 2.
vezudesim::Fault parseFault(const std::string &text)
{
    if (text == "none") {
        return vezudesim::Fault::NONE;
    }
    if (text == "close") {
        return vezudesim::Fault::CLOSE_EARLY;
    }
    if (text == "garbage") {
        return vezudesim::Fault::GARBAGE;
    }
    if (text == "overlong") {
        return vezudesim::Fault::OVERLONG;
    }
    if (text == "silent") {
        return vezudesim::Fault::SILENT;
    }
    if (text == "huge") {
        return vezudesim::Fault::HUGE;
    }
    if (text == "trickle") {
        return vezudesim::Fault::TRICKLE;
    }
    throw std::runtime_error("fault must be none, close, garbage, overlong, silent, huge or trickle, not \"" + text +
                             "\"");
}

} // namespace

// Builds a SimConfig from an optional JSON file overridden by command-line options, runs the
// simulator until SIGINT or SIGTERM, and exits with 0 after help or a normal stop, 2 for bad
// options and 1 when the simulator throws.
int main(int argc, char **argv)
{
    po::options_description options("vezude-sim options");
    // clang-format off: the tool lays this list out differently on every run.
    options.add_options()          //
        ("help", "show this help") //
        ("config", po::value<std::string>(),
         "JSON file with listen, port, credentials, users, demo, project, extraServices, variables, discovery, "
         "update")                                                                                             //
        ("listen", po::value<std::string>(), "IPv4 address of the protocol service (default 127.0.0.1)")       //
        ("port", po::value<unsigned>(), "TCP port of the protocol service (default 3001; 0 picks a free one)") //
        ("credentials", po::value<std::string>(), "required | disabled | unknown")                             //
        ("user", po::value<std::vector<std::string>>(),
         "a user as name:password[:rights], rights r, w, rw or - (repeatable)")                                  //
        ("no-demo", "leave out the clock, pump-and-tank and project variables")                                  //
        ("project-urls", po::value<std::string>(), "value of duvoroduv.vezed.project.url (several joined by |)") //
        ("wan-host", po::value<std::string>(), "value of duvoroduv.wan.hostname")                                //
        ("wan-port", po::value<unsigned>(),
         "value of duvoroduv.wan.tcp.port (default 3001; 0 leaves the variable out)") //
        ("extra-service", po::value<std::vector<std::string>>(),
         "announce a service of another protocol as protocol:version:port (repeatable)") //
        ("discovery-port", po::value<unsigned>(),
         "UDP port of the discovery answers (default 2005; 0 turns them off)")                                  //
        ("app-name", po::value<std::string>(), "application name in discovery answers (default ze-vezude)")     //
        ("app-type", po::value<std::string>(), "application type in discovery answers (default vezude-sim)")    //
        ("app-version", po::value<std::string>(), "application version in discovery answers (default 5.1.2)")   //
        ("uid", po::value<std::string>(), "application uid in discovery answers (default <type>.<host>.<pid>)") //
        ("fault", po::value<std::string>()->default_value("none"),
         "none | close | garbage | overlong | silent | huge (header claims 1 GiB, then filler) | "
         "trickle (answer one byte every 200 ms)") //
        ("update-root", po::value<std::string>(),
         "serve the files below this directory over HTTP (descriptors, packages, language packs)")                 //
        ("update-port", po::value<unsigned>(), "TCP port of the update server (default 8080; 0 picks a free one)") //
        ("update-404-all", "update server: answer 404 to every request")                                           //
        ("update-404", po::value<std::vector<std::string>>(),
         "update server: answer 404 for this path, e.g. /projects/demo.xml (repeatable)")                          //
        ("update-no-length", "update server: send bodies without Content-Length, ended by closing")                //
        ("update-stall-after", po::value<std::uint64_t>(), "update server: send this many body bytes, then stall") //
        ("update-stall-ms", po::value<unsigned>(),
         "update server: length of the stall in ms (default 0: until stopped)") //
        ("update-endless", po::value<std::vector<std::string>>(),
         "update server: this path's body never ends (no Content-Length, filler until the client closes or 30 s pass; "
         "repeatable)")                                                                                      //
        ("update-trickle-ms", po::value<unsigned>(), "update server: send bodies one byte per this many ms") //
        ("log-level", po::value<std::string>()->default_value("Info"), "TraceLo ... Critical");
    // clang-format on

    vezudesim::SimConfig config;
    vezudesim::Fault fault = vezudesim::Fault::NONE;
    try {
        po::variables_map args;
        // The defaults for fault and log-level mean both always have a value, so they are read
        // below without a count check.
        po::store(po::parse_command_line(argc, argv, options), args);
        po::notify(args);
        // Help is answered before the config file is read, so a broken file does not hide it.
        if (args.count("help") != 0) {
            std::cout << options
                      << "\nThe service prints \"listening on <address>:<port>\" once it accepts, and with"
                         " --update-root also \"update server listening on <address>:<port>\".\n";
            return 0;
        }
        // The file is loaded first and each option after it overrides just its own field, so
        // --port on the command line beats the file's port.
        if (args.count("config") != 0) {
            config = vezudesim::loadSimConfig(args["config"].as<std::string>());
        }
        if (args.count("listen") != 0) {
            config.listen = args["listen"].as<std::string>();
        }
        if (args.count("port") != 0) {
            // Read as unsigned and checked before narrowing: without the check 65536 would wrap to
            // 0, which asks for any free port.
            const unsigned port = args["port"].as<unsigned>();
            if (port > 65535) {
                throw std::runtime_error("port must be at most 65535");
            }
            config.port = static_cast<std::uint16_t>(port);
        }
        // Users are appended, so users from the file and from the command line all apply.
        if (args.count("user") != 0) {
            for (const std::string &user : args["user"].as<std::vector<std::string>>()) {
                config.users.push_back(vezudesim::parseUser(user));
            }
        }
        if (args.count("credentials") != 0) {
            config.credentials = vezudesim::parseCredentialsMode(args["credentials"].as<std::string>());
        }
        if (args.count("no-demo") != 0) {
            config.demo = false;
        }
        if (args.count("project-urls") != 0) {
            config.projectUrls = args["project-urls"].as<std::string>();
        }
        if (args.count("wan-host") != 0) {
            config.wanHost = args["wan-host"].as<std::string>();
        }
        if (args.count("wan-port") != 0) {
            config.wanPort = args["wan-port"].as<unsigned>();
        }
        if (args.count("extra-service") != 0) {
            for (const std::string &service : args["extra-service"].as<std::vector<std::string>>()) {
                config.extraServices.push_back(vezudesim::parseService(service));
            }
        }
        // Same check as the protocol port; 0 is passed through and, per the help text, turns the
        // answers off.
        if (args.count("discovery-port") != 0) {
            const unsigned port = args["discovery-port"].as<unsigned>();
            if (port > 65535) {
                throw std::runtime_error("discovery port must be at most 65535");
            }
            config.discoveryPort = static_cast<std::uint16_t>(port);
        }
        if (args.count("app-name") != 0) {
            config.appName = args["app-name"].as<std::string>();
        }
        if (args.count("app-type") != 0) {
            config.appType = args["app-type"].as<std::string>();
        }
        if (args.count("app-version") != 0) {
            config.appVersion = args["app-version"].as<std::string>();
        }
        if (args.count("uid") != 0) {
            config.uid = args["uid"].as<std::string>();
        }
        if (args.count("update-root") != 0) {
            config.updateRoot = args["update-root"].as<std::string>();
        }
        if (args.count("update-port") != 0) {
            const unsigned port = args["update-port"].as<unsigned>();
            if (port > 65535) {
                throw std::runtime_error("update port must be at most 65535");
            }
            config.updatePort = static_cast<std::uint16_t>(port);
        }
        // The update faults are edited in place inside config; 404 and endless paths are inserted
        // into sets, so a repeated path adds nothing.
        vezudesim::UpdateFaults &updateFaults = config.updateFaults;
        if (args.count("update-404-all") != 0) {
            updateFaults.notFoundAll = true;
        }
        if (args.count("update-404") != 0) {
            for (const std::string &path : args["update-404"].as<std::vector<std::string>>()) {
                updateFaults.notFoundPaths.insert(path);
            }
        }
        if (args.count("update-no-length") != 0) {
            updateFaults.noContentLength = true;
        }
        if (args.count("update-stall-after") != 0) {
            updateFaults.stallAfterBytes = args["update-stall-after"].as<std::uint64_t>();
        }
        if (args.count("update-stall-ms") != 0) {
            // A stall of 0 ms means, per the help text, stalling until the server stops.
            updateFaults.stallFor = std::chrono::milliseconds(args["update-stall-ms"].as<unsigned>());
        }
        if (args.count("update-endless") != 0) {
            for (const std::string &path : args["update-endless"].as<std::vector<std::string>>()) {
                updateFaults.endlessPaths.insert(path);
            }
        }
        if (args.count("update-trickle-ms") != 0) {
            updateFaults.trickleEvery = std::chrono::milliseconds(args["update-trickle-ms"].as<unsigned>());
        }
        // Parsed inside the try, so an unknown fault word gets the same usage message and status 2
        // as other option errors.
        fault = parseFault(args["fault"].as<std::string>());
        // The threshold is set here, before the simulator is created, so its startup records are
        // already filtered.
        std::istringstream levelText(args["log-level"].as<std::string>());
        common::LogLevel level{};
        levelText >> level;
        common::Log::setThreshold(level);
    } catch (const std::exception &e) {
        std::cerr << "vezude-sim: " << e.what() << "\nTry 'vezude-sim --help'." << std::endl;
        return 2;
    }

    // Shared between threads of this process only, starting at 0 so the first wait blocks until a
    // signal arrives.
    sem_init(&g_stopSignal, 0, 0);
    // Value-initialised, so no flags such as SA_RESTART are set and the handler alone reacts to
    // the two signals.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // The simulator lives in this scope and is destroyed after stop(), also when stop throws into
    // the catch below.
    try {
        vezudesim::Simulator simulator(config, fault);
        simulator.start();
        // Printed after start() so the port is the bound one, which matters with port 0; the help
        // text promises this exact line.
        std::cout << "listening on " << config.listen << ":" << simulator.port() << std::endl;
        // A null pointer skips this line; per the help text it appears only with --update-root.
        if (const vezudesim::UpdateServer *update = simulator.updateServer()) {
            std::cout << "update server listening on " << update->address() << ":" << update->port() << std::endl;
        }
        // sem_wait fails when a signal interrupts it; only a successful wait, caused by onSignal's
        // post, ends the loop.
        while (sem_wait(&g_stopSignal) != 0) {
            // interrupted by an unrelated signal: keep waiting
        }
        common::Log(common::LogLevel::Info) << "stopping";
        simulator.stop();
        // The count is read after stop(), so no exchange is still under way.
        std::cout << "stopped after " << simulator.server().exchanges() << " exchanges" << std::endl;
    } catch (const std::exception &e) {
        std::cerr << "vezude-sim: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
