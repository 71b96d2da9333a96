#include "vezed/app/Startup.h"

#include "vezed/app/AppVersion.h"
#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"

#include "common/utils/Curl.h"

#include <boost/program_options.hpp>

#include <QByteArray>
#include <QMessageLogger>
#include <QtGlobal>

#include <sys/stat.h>

#include <exception>
#include <iostream>

namespace vezed {

namespace po = boost::program_options;

namespace {

po::options_description makeOptionsDescription()
{
    po::options_description description("Allowed options");
    description.add_options()                                                                          //
        (VEZED_HELP_APP_PARAMETER_NAME, "produce help message")                                        //
        (VEZED_LEAVE_CONSOLE_ATTACHED_APP_PARAMETER_NAME, "leaves console attached (only in Windows)") //
        (VEZED_VERSION_APP_PARAMETER_NAME, "displays application version")                             //
        (VEZED_ENABLE_V_KEYBOARD_APP_PARAMETER_NAME, "uses the virtual keyboard input method");
    return description;
}

void prepareEnvironment(const po::variables_map &options)
{
    // Folders and files the panel makes (profiles, downloads, the installed project, the
    // log) hold passwords' digests and code it will run: owner and group only, whatever
    // umask the session that started the panel had (a desktop's may be 000).
    ::umask(S_IRWXO);
    // The engine then compiles every page from source: user projects are replaced on disk
    // while the program runs, and a stale cache would outlive them.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    qputenv("QT_QUICK_CONTROLS_IGNORE_CUSTOMIZATION_WARNINGS", "1");
    if (options.count(VEZED_ENABLE_V_KEYBOARD_APP_PARAMETER_NAME) != 0) {
        qputenv("QT_IM_MODULE", VEZED_VIRTUAL_KEYBOARD_PLUGIN_NAME);
    }
}

int runApplicationReportingFailures(int argc, char **argv, const ApplicationRunner &application)
{
    try {
        qInstallMessageHandler(msgHandler);
        VeZedPlugin::regTypes(VEZED_URI, false);
        // Descriptor downloads run on worker threads; libcurl must be set up before them.
        const common::utils::Curl curl(common::utils::CF_CURL_GLOBAL_ALL);
        return application(argc, argv);
    } catch (const std::exception &e) {
        QMessageLogger().debug("error: %s", e.what());
    } catch (...) {
        QMessageLogger().debug("error: %s", "unknown error");
    }
    return 1;
}

} // namespace

void printVersionLine(std::ostream &out)
{
    out << VEZED_MAKER_NAME << ", " << __DATE__ << ", " << VEZED_MAKER_CONTACT << " vezed-" << VEZED_VERSION_TEXT
        << std::endl;
}

int runStartup(int argc, char **argv, const ApplicationRunner &application, std::ostream &out, std::ostream &err)
{
    const po::options_description description = makeOptionsDescription();
    po::variables_map options;
    try {
        po::store(po::command_line_parser(argc, argv).options(description).allow_unregistered().run(), options);
        po::notify(options);
    } catch (const std::exception &e) {
        err << "vezed: " << e.what() << "\n"
            << "Try 'vezed --" << VEZED_HELP_APP_PARAMETER_NAME << "' for the allowed options." << std::endl;
        return VEZED_EXIT_BAD_COMMAND_LINE;
    }

    // This platform has no console to attach to: the standard streams the program was
    // started with are already the right ones, so the console switch has nothing to do.
    if (options.count(VEZED_HELP_APP_PARAMETER_NAME) != 0) {
        out << description << std::endl;
        return 0;
    }
    if (options.count(VEZED_VERSION_APP_PARAMETER_NAME) != 0) {
        printVersionLine(out);
        return 0;
    }

    prepareEnvironment(options);
    return runApplicationReportingFailures(argc, argv, application);
}

int qMain(int argc, char **argv)
{
    const ApplicationRunner application = [](int count, char **arguments) {
        System system(count, arguments);
        return system.run();
    };
    return runStartup(argc, argv, application, std::cout, std::cerr);
}

} // namespace vezed
