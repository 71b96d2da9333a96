// The operator's first run, in process and through the real window only: an empty working
// directory, the language pack from the simulator's update server, German chosen, a new
// profile taken from the simulator found by discovery, credentials typed in, the project
// chosen, downloaded and shown with live values. Broadcasts discovery queries, so it runs only
// through run-in-netns, where the simulator can own the default ports (update server 8080,
// discovery 2005) that the settings and a new profile start with. Saves a screenshot of every
// page (arguments: artifacts directory, update tree made by the build).
#include "NetnsGuard.h"
#include "Simulator.h"
#include "WindowOperator.h"

#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/discovery/AppManager.h"
#include "vezed/profiles/ProfileConfig.h"

#include "common/utils/Curl.h"

#include "EventLoopWait.h"
#include "ProgramChecks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>

using vezeddemo::findItem;
using vezeddemo::textIn;
using vezedtest::check;
using vezedtest::finishChecks;
using vezedtest::waitUntil;

namespace {

constexpr int PAGE_WAIT_MS = 20000;
constexpr int DISCOVERY_WAIT_MS = 40000;

// The German text of `source` in the page `context` as the translation file has it.
QString german(const QString &context, const QString &source)
{
    QFile file(QStringLiteral(VEZED_TRANSLATIONS_DIR "/vezed_de.ts"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QXmlStreamReader xml(&file);
    QString currentContext;
    QString currentSource;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"name") {
            currentContext = xml.readElementText();
        } else if (xml.name() == u"source") {
            currentSource = xml.readElementText();
        } else if (xml.name() == u"translation" && currentContext == context && currentSource == source) {
            return xml.readElementText();
        }
    }
    return QString();
}

// The shared window operator, with the screenshots this test keeps as artifacts.
class Operator : public vezeddemo::WindowOperator {
public:
    Operator(vezed::System &system, QString artifacts, QString prefix)
        : WindowOperator(system), m_artifacts(std::move(artifacts)), m_prefix(std::move(prefix))
    {
    }

    bool waitForPage(const QString &file)
    {
        return waitUntil([&] { return showsPage(file); }, PAGE_WAIT_MS);
    }

    void screenshot(const QString &pageName)
    {
        const QImage shot = grab();
        const QString path = m_artifacts + QStringLiteral("/%1-%2-%3.png").arg(m_prefix).arg(++m_shots).arg(pageName);
        check(!shot.isNull() && shot.save(path), qPrintable("screenshot " + path));
    }

private:
    QString m_artifacts;
    QString m_prefix;
    int m_shots = 0;
};

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A server variable as the project's entry page declares it; null while no project is shown.
QObject *projectVariable(Operator &op, const char *variable)
{
    QQuickItem *main = op.page();
    return main ? main->findChild<QObject *>(variable) : nullptr;
}

QVariant projectValue(Operator &op, const char *variable)
{
    QObject *element = projectVariable(op, variable);
    return element ? element->property("value") : QVariant();
}

int projectState(Operator &op, const char *variable)
{
    QObject *element = projectVariable(op, variable);
    return element ? element->property("state").toInt() : -1;
}

// The discovery engine of the automatic configuration page shown; null on any other page.
vezed::discovery::AppManager *appManager(Operator &op)
{
    QQuickItem *page = op.page();
    return page ? qobject_cast<vezed::discovery::AppManager *>(page->property("appManager").value<QObject *>())
                : nullptr;
}

// Whether the project update page's download ran to its end. A page that never downloaded
// shows OK as well; only a finished download puts the project's entry file into the new,
// so far empty, profile.
bool projectInstalled(Operator &op)
{
    QQuickItem *page = op.page();
    QObject *downloader = page ? page->property("downloader").value<QObject *>() : nullptr;
    const auto *profile =
        page ? qobject_cast<vezed::profiles::ProfileConfig *>(page->property("profile").value<QObject *>()) : nullptr;
    return downloader && profile && !downloader->property("running").toBool() &&
           QFileInfo::exists(profile->getMainProjectFilePath());
}

// The whole walk; returns the profile's name, empty where it stopped. With
// `wrongPasswordFirst` the operator first types a password the server refuses.
QString walk(vezed::System &system, Operator &op, bool wrongPasswordFirst)
{
    // Language: the pack comes from the update server; German is chosen.
    if (!check(op.waitForPage("LanguageSettingsWizardPage.qml"), "the first page asks for the language") ||
        !check(waitUntil([&] { return op.count("languagesList") == 3; }, PAGE_WAIT_MS),
               "three languages listed from the downloaded pack")) {
        return {};
    }
    int germanRow = -1;
    for (int row = 0; row < 3; ++row) {
        if (textIn(op.item("languageRow" + QString::number(row))).contains("Deutsch")) {
            germanRow = row;
        }
    }
    if (!check(germanRow >= 0, "a row offers Deutsch")) {
        return {};
    }
    op.click("languageRow" + QString::number(germanRow));
    check(waitUntil([&] { return op.enabled("okButton"); }, PAGE_WAIT_MS), "OK enabled once Deutsch is chosen");
    op.screenshot("language");
    op.click("okButton");

    // Profiles: a new one.
    if (!check(op.waitForPage("ProfilesManagementWizardPage.qml"), "profiles page shown")) {
        return {};
    }
    const QString profilesTitle = op.text("titleLabel");
    check(profilesTitle == german("ProfilesManagementWizardPage", "Profile Selection:") &&
              profilesTitle != "Profile Selection:",
          qPrintable("profiles page in German: " + profilesTitle));
    op.screenshot("profiles");
    op.click("newButton");

    // Auto configuration: the simulator answers discovery.
    if (!check(op.waitForPage("CurrentProfileAutoConfigWizardPage.qml"), "auto-configuration page shown") ||
        !check(waitUntil([&] { return op.item("appRow0") != nullptr; }, DISCOVERY_WAIT_MS),
               "the simulator is listed")) {
        return {};
    }
    const QString autoTitle = op.text("titleLabel");
    check(autoTitle == german("CurrentProfileAutoConfigWizardPage", "Profile Auto Settings") &&
              autoTitle != "Profile Auto Settings",
          qPrintable("auto-configuration page in German: " + autoTitle));
    check(!op.enabled("okButton"), "OK disabled before an application is chosen");
    op.screenshot("auto-config");
    op.click("credentialsButton");

    // Credentials typed in, accepted with Enter.
    if (!check(op.waitForPage("CurrentProfileAuthorizationWizardPage.qml"), "authorization page shown")) {
        return {};
    }
    check(op.type("userNameField", "op"), "user name typed");
    if (wrongPasswordFirst) {
        // A refused password: the row shows the denial and the application cannot be taken.
        check(op.type("passwordField", "wrong"), "wrong password typed");
        op.pressEnter();
        // Only the chosen application is sent the proof: its row shows the outcome once chosen.
        if (!check(op.waitForPage("CurrentProfileAutoConfigWizardPage.qml"), "back on the auto-configuration page") ||
            !check(waitUntil([&] { return appManager(op) != nullptr; }, PAGE_WAIT_MS), "the page runs discovery") ||
            !check(waitUntil([&] { return op.item("appRow0") != nullptr; }, DISCOVERY_WAIT_MS),
                   "the simulator is listed again")) {
            return {};
        }
        // The row still shows what the probe without a user name found before the password
        // was typed, a denial too: only a list published since the return tells the outcome.
        QObject listsWatch;
        int listsSinceReturn = 0;
        QObject::connect(appManager(op), &vezed::discovery::AppManager::updatedModel, &listsWatch,
                         [&listsSinceReturn] { ++listsSinceReturn; });
        op.click("appRow0");
        if (!check(waitUntil([&] { return listsSinceReturn > 0 && textIn(op.item("appRow0")).startsWith("[x]"); },
                             DISCOVERY_WAIT_MS),
                   "the row shows the denial")) {
            std::printf("row: %s\n", qPrintable(textIn(op.item("appRow0"))));
            return {};
        }
        check(waitUntil([&] { return op.item("appsList")->property("currentIndex").toInt() == 0; }, PAGE_WAIT_MS),
              "the denied application is selected");
        check(!op.enabled("okButton"), "OK stays disabled for the denied application");
        op.screenshot("auto-config-denied");
        op.click("credentialsButton");
        if (!check(op.waitForPage("CurrentProfileAuthorizationWizardPage.qml"), "authorization page shown again")) {
            return {};
        }
        QQuickItem *userBox = op.item("userNameField");
        check(userBox && userBox->childItems().size() > 1 && userBox->childItems().at(1)->property("text") == "op",
              "the user name is kept");
    }
    check(op.type("passwordField", "secret"), "password typed");
    op.screenshot("authorization");
    op.pressEnter();

    // Back on the auto configuration: the next probe lets us in.
    if (!check(op.waitForPage("CurrentProfileAutoConfigWizardPage.qml"), "back on the auto-configuration page") ||
        !check(waitUntil([&] { return op.item("appRow0") != nullptr; }, DISCOVERY_WAIT_MS), "the simulator listed")) {
        return {};
    }
    op.click("appRow0");
    if (!check(waitUntil([&] { return textIn(op.item("appRow0")).startsWith("[v]"); }, DISCOVERY_WAIT_MS),
               "the row shows the grant")) {
        std::printf("row: %s\n", qPrintable(textIn(op.item("appRow0"))));
        return {};
    }
    check(waitUntil([&] { return op.enabled("okButton"); }, PAGE_WAIT_MS), "OK enabled for the granted application");
    op.screenshot("auto-config-granted");
    op.click("okButton");

    // Summary: the project the server offers.
    if (!check(op.waitForPage("CurrentProfileSummaryWizardPage.qml"), "summary page shown") ||
        !check(waitUntil([&] { return op.item("projectRow0") != nullptr; }, PAGE_WAIT_MS), "the project is listed")) {
        return {};
    }
    const QString projectRow = textIn(op.item("projectRow0"));
    check(projectRow.startsWith("demo-"), qPrintable("the demo project offered: " + projectRow));
    op.click("projectRow0");
    check(waitUntil([&] { return op.enabled("okButton"); }, PAGE_WAIT_MS), "OK enabled for the chosen project");
    QQuickItem *nameBox = op.item("profileNameField");
    const QString profileName = nameBox && nameBox->childItems().size() > 1
                                    ? nameBox->childItems().at(1)->property("text").toString()
                                    : QString();
    check(!profileName.isEmpty(), qPrintable("profile named " + profileName));
    op.screenshot("summary");
    op.click("okButton");

    // Project update: downloads by itself.
    if (!check(op.waitForPage("CurrentProfileProjectUpdateWizardPage.qml"), "project update page shown")) {
        return {};
    }
    const QString done = german("CurrentProfileProjectUpdateWizardPage", "OK");
    const bool downloaded = waitUntil(
        [&] { return projectInstalled(op) && op.enabled("okButton") && op.text("statusLabel") == done; }, PAGE_WAIT_MS);
    check(downloaded, qPrintable("download finished: " + op.text("statusLabel")));
    op.screenshot("project-update");
    op.click("okButton");

    // The user project, in German, with live values: its entry page shows its start page.
    const auto startPage = [&]() -> QQuickItem * {
        QQuickItem *loader = findItem(op.page(), "demoPageLoader");
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    };
    if (!check(waitUntil([&] { return startPage() && startPage()->objectName() == "demoMainPage"; }, PAGE_WAIT_MS),
               "the project's start page is shown")) {
        return profileName;
    }
    check(op.page()->objectName() == "demoProjectMain", "the project's entry page is in the loader");
    check(system.getCurrentProfileConfig() != nullptr, "the new profile is current");
    const QString projectTitle = textIn(findItem(startPage(), "titleText"));
    check(projectTitle == "Demoprojekt", qPrintable("the project's own translation applies: " + projectTitle));
    // The server's clock: once in step with the server, it moves on.
    check(waitUntil([&] { return projectState(op, "dtSecond") == 2; }, PAGE_WAIT_MS), "clock received");
    const QVariant first = projectValue(op, "dtSecond");
    check(waitUntil([&] { return projectValue(op, "dtSecond") != first; }, PAGE_WAIT_MS),
          "clock follows the simulator");
    op.screenshot("project");
    return profileName;
}

void checkStoredSettings(const QString &profileName, std::uint16_t serverPort)
{
    const QString config = fileText("config.qml");
    check(config.contains("currentLanguage: \"de\""), "config.qml keeps German");
    check(config.contains("currentProfileName: \"" + profileName + "\""), "config.qml names the new profile");

    const QString profile = fileText(vezed::profiles::ProfileConfig::getProfileDirPath(profileName) + "/profcfg.qml");
    vezed::profiles::ProfileConfig expected;
    expected.setVxServerPassword("secret");
    check(profile.contains("vxServerHostName: \"127.0.0.1\""), "profile keeps the host");
    check(profile.contains("vxServerPortNumber: \"" + QString::number(serverPort) + "\""), "profile keeps the port");
    check(profile.contains("vxServerUserName: \"op\""), "profile keeps the user name");
    check(profile.contains("vxServerEncryptedPassword: \"" + expected.getVxServerEncryptedPassword() + "\""),
          "profile keeps the password's digest");
    check(!profile.contains("secret"), "the password itself is stored nowhere in the profile");
}

} // namespace

int main(int argc, char **argv)
{
    if (const ::testing::AssertionResult guard = vezedtest::onlyLoopbackUp();
        !check(bool(guard), guard ? "only loopback is up" : guard.message())) {
        return finishChecks();
    }
    const QString artifacts = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString updateTree = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
    // Third argument "wrong-password-first": the walk meets a refused password on its way.
    const bool wrongPasswordFirst = argc > 3 && QString::fromLocal8Bit(argv[3]) == "wrong-password-first";
    QDir().mkpath(artifacts);
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());

    vezudesim::SimConfig config = vezudesim::parseSimConfig(
        R"({"demo": true, "port": 0, "credentials": "required",
            "users": [{"name": "op", "password": "secret", "read": true, "write": true}],
            "project": {"urls": "http://127.0.0.1:8080/projects/demo-5.1.2.xml"}})");
    config.updateRoot = updateTree.toStdString();
    vezudesim::Simulator simulator(config);
    simulator.start();

    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    const common::utils::Curl curl(common::utils::CF_CURL_GLOBAL_ALL);
    int exitCode = -1;
    {
        vezed::System system(argc, argv);
        Operator op(system, artifacts, wrongPasswordFirst ? "first-run-wrong-password" : "first-run");
        QTimer::singleShot(0, &system, [&, wrongPasswordFirst] {
            const QString profileName = walk(system, op, wrongPasswordFirst);
            if (!profileName.isEmpty()) {
                checkStoredSettings(profileName, simulator.port());
            }
            QCoreApplication::quit();
        });
        QTimer::singleShot(200000, &system, [] {
            check(false, "test ended within 200 s");
            QCoreApplication::exit(3);
        });
        exitCode = system.run();
    }
    simulator.stop();
    check(exitCode == 0, "exit code 0");
    return finishChecks();
}
