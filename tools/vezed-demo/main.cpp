// Prepares a working directory for the demo as an operator would through the settings
// wizard: a profile for the simulator, the demo project downloaded from its update server,
// and the settings naming that profile. With --show it then runs the program itself for a
// while and saves screenshots, for machines without a display. With --first-run it starts
// from the empty working directory instead and walks the wizard through the real window.
#include "FirstRunWalk.h"

#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/download/PublisherKey.h"
#include "vezed/download/PublisherKeyOffer.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/projects/UserProjectDownloader.h"

#include "common/utils/Curl.h"

#include <boost/program_options.hpp>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <optional>

namespace po = boost::program_options;

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 3001;
    std::string descriptorUrl = "http://127.0.0.1:8080/projects/demo-5.1.2.xml";
    std::string project = "demo";
    std::string appName = "ze-vezude";
    bool discovery = false;
    int showSeconds = 0;
    std::string screenshots;
    bool firstRun = false;
    std::string userName = "op";
    std::string password = "secret";
    std::string publisherKeyFile;
};

// The profile trusts the publisher key in this file (minisign's ".pub"), as an operator who
// answered the summary page's question would have it; false when the file holds no key.
bool trustPublisherKey(vezed::profiles::ProfileConfig &profile, const std::string &path)
{
    QFile file(QString::fromStdString(path));
    const auto key =
        file.open(QIODevice::ReadOnly) ? vezed::PublisherKey::parse(QString::fromUtf8(file.readAll())) : std::nullopt;
    if (!key) {
        std::cerr << "vezed-demo: no minisign public key in " << path << std::endl;
        return false;
    }
    profile.setProjectPublisherKey(vezed::PublisherKeyOffer::publicKeyLine(*key));
    std::cout << "the profile trusts publisher key " << common::utils::minisignKeyIdText(key->keyId) << std::endl;
    return true;
}

bool download(vezed::profiles::ProfileConfig &profile)
{
    vezed::UserProjectDownloader downloader;
    downloader.setDescriptorUrl(profile.getProjectDescFileUrl());
    downloader.setDescriptorLocalPath(profile.getProjectDescFileLocalPath());
    downloader.setProjectLocalDir(profile.getProjectLocalDir());
    downloader.setProjectName(profile.getSelectedProjectName());
    QEventLoop loop;
    QObject::connect(&downloader, &vezed::UserProjectDownloader::runningChanged, &loop, [&loop](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    // Too slow: stop it and let it wind down before it goes away, for a while at most.
    QTimer::singleShot(60000, &downloader, &vezed::UserProjectDownloader::cancel);
    QTimer::singleShot(70000, &loop, &QEventLoop::quit);
    downloader.download();
    if (downloader.getRunning()) {
        loop.exec();
    }
    const bool ok = !downloader.getRunning() &&
                    downloader.getDownloadManager()->getStatus() == vezed::DownloadManager::DOWNLOADSTATUS_OK &&
                    profile.checkIfMainProjectFileExists();
    std::cout << (ok ? "project downloaded from " : "project download failed: ")
              << downloader.getProjectUrl().toStdString() << std::endl;
    return ok;
}

void saveScreenshot(vezed::System &system, const QString &path)
{
    const QImage shot = system.getMainView()->grabWindow();
    if (!shot.isNull() && shot.save(path)) {
        std::cout << "screenshot: " << path.toStdString() << std::endl;
    }
}

QString screenshotDir(const Options &options)
{
    const QString shots = QString::fromStdString(options.screenshots.empty() ? "." : options.screenshots);
    QDir().mkpath(shots);
    return shots;
}

int runFirstRun(vezed::System &system, const Options &options)
{
    vezeddemo::FirstRunWalk walk(system, screenshotDir(options),
                                 {QString::fromStdString(options.userName), QString::fromStdString(options.password)});
    bool walked = false;
    QTimer::singleShot(0, &system, [&] {
        walked = walk.run();
        QCoreApplication::quit();
    });
    // A walk that hangs somewhere still ends, as a failure.
    QTimer::singleShot(300000, &system, [] {
        std::cerr << "vezed-demo: the first run did not end within 300 s" << std::endl;
        QCoreApplication::exit(3);
    });
    const int exitCode = system.run();
    if (exitCode != 0) {
        return exitCode;
    }
    std::cout << (walked ? "first run walked to the end" : "first run stopped early") << std::endl;
    return walked ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    po::options_description description("vezed-demo options");
    description.add_options()("help", "this text")                                                            //
        ("host", po::value(&options.host), "simulator host (127.0.0.1)")                                      //
        ("port", po::value(&options.port), "simulator protocol port (3001)")                                  //
        ("descriptor", po::value(&options.descriptorUrl), "project descriptor address")                       //
        ("project", po::value(&options.project), "project name (demo)")                                       //
        ("discovery", po::bool_switch(&options.discovery), "let the profile look the server up by discovery") //
        ("app-name", po::value(&options.appName), "application name discovery looks for (ze-vezude)")         //
        ("show", po::value(&options.showSeconds), "then run the program for this many seconds")               //
        ("screenshots", po::value(&options.screenshots), "directory for screenshots (--show, --first-run)")   //
        ("first-run", po::bool_switch(&options.firstRun), "walk the wizard from an empty working directory")  //
        ("user", po::value(&options.userName), "user name the first run types (op)")                          //
        ("password", po::value(&options.password), "password the first run types (secret)")                   //
        ("publisher-key", po::value(&options.publisherKeyFile), "minisign public key file the profile trusts");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, description), values);
        po::notify(values);
    } catch (const std::exception &e) {
        std::cerr << "vezed-demo: " << e.what() << "\n" << description;
        return 2;
    }
    if (values.count("help") != 0) {
        std::cout << description;
        return 0;
    }

    // The application object writes its settings and directories as it is made.
    if (options.firstRun && !QDir::current().isEmpty()) {
        std::cerr << "vezed-demo: --first-run needs an empty working directory" << std::endl;
        return 2;
    }
    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    const common::utils::Curl curl(common::utils::CF_CURL_GLOBAL_ALL);
    int argcForQt = 1;
    vezed::System system(argcForQt, argv);
    if (options.firstRun) {
        return runFirstRun(system, options);
    }

    vezed::profiles::ProfileConfig profile;
    profile.setVxServerHostName(QString::fromStdString(options.host));
    profile.setVxServerPortNumber(QString::number(options.port));
    profile.setProjectDescFileUrl(QString::fromStdString(options.descriptorUrl));
    profile.setSelectedProjectName(QString::fromStdString(options.project));
    if (options.discovery) {
        // Discovery looks for the server by the name the simulator answers with.
        profile.setVxServerAppName(QString::fromStdString(options.appName));
    } else {
        // No discovery query may leave this machine unless the demo runs in its own network.
        profile.setDiscoveryCommunicationTimeout(0);
    }
    if (!options.publisherKeyFile.empty() && !trustPublisherKey(profile, options.publisherKeyFile)) {
        return 1;
    }
    if (!profile.save("demo") || !download(profile)) {
        return 1;
    }
    system.getConfig()->setCurrentLanguage("en");
    system.getConfig()->setCurrentProfileName("demo");
    system.getConfig()->saveSettings();
    std::cout << "working directory prepared: " << QDir::currentPath().toStdString() << std::endl;
    if (options.showSeconds <= 0) {
        return 0;
    }

    const QString shots = screenshotDir(options);
    for (int second : {2, options.showSeconds}) {
        QTimer::singleShot(second * 1000, &system, [&system, shots, second] {
            saveScreenshot(system, QStringLiteral("%1/vezed-demo-%2s.png").arg(shots).arg(second));
        });
    }
    QTimer::singleShot(options.showSeconds * 1000 + 200, &system, &QCoreApplication::quit);
    return system.run();
}
