/*
 * Walks the first-run wizard and then the reference project through the live window, with
 * WindowOperator doing the looking and clicking. Each stage waits with waitUntil for a condition
 * on the window and reports it through step(). The walk stops at the first condition that is not
 * met in time. Screenshots are numbered by m_shots in the order they are taken. run() requires
 * walkWizard() to finish before walkProject() starts, since the project pages exist only after the
 * wizard has downloaded a project.
 */
#include "FirstRunWalk.h"

#include "EventLoopWait.h"

#include "vezed/profiles/ProfileConfig.h"

#include <QFileInfo>
#include <QQuickItem>

#include <cstdio>

namespace vezeddemo {

namespace {

// Upper bound for a page change or a control becoming enabled, with no server round trip involved.
constexpr int PAGE_WAIT_MS = 20000;
// Discovery, the probe with credentials and the language pack each take a cycle or two.
constexpr int SERVER_WAIT_MS = 40000;

// Lets the window run for a while: bindings, animations and a few server cycles settle.
void settle(int ms)
{
    // The condition never holds, so the wait always lasts the full ms while the window goes on
    // running.
    vezedtest::waitUntil([] { return false; }, ms);
}

// An idle project update page shows OK too; only a finished download puts the project's
// entry file into the new profile, which the walk starts without.
bool projectInstalled(const WindowOperator &op)
{
    QQuickItem *page = op.page();
    QObject *downloader = page ? page->property("downloader").value<QObject *>() : nullptr;
    const auto *profile =
        page ? qobject_cast<vezed::profiles::ProfileConfig *>(page->property("profile").value<QObject *>()) : nullptr;
    // Every link must be present, the download must no longer be running, and the entry file must
    // exist on disk.
    return downloader && profile && !downloader->property("running").toBool() &&
           QFileInfo::exists(profile->getMainProjectFilePath());
}

} // namespace

using vezedtest::waitUntil;

FirstRunWalk::FirstRunWalk(vezed::System &system, QString screenshots, Credentials credentials)
    : m_operator(system), m_screenshots(std::move(screenshots)), m_credentials(std::move(credentials))
{
}

// Prints to stdout when reached and to stderr otherwise, flushing so the two streams keep their
// order. Returning `reached` lets calls chain with || and &&.
bool FirstRunWalk::step(bool reached, const char *what)
{
    std::fprintf(reached ? stdout : stderr, "%s %s\n", reached ? "first run:" : "first run stopped:", what);
    std::fflush(reached ? stdout : stderr);
    return reached;
}

bool FirstRunWalk::waitForPage(const QString &file)
{
    return waitUntil([&] { return m_operator.showsPage(file); }, PAGE_WAIT_MS);
}

bool FirstRunWalk::waitForProjectPage(const QString &name)
{
    // The project's pages are told apart by a named item on the current page, not by the loaded
    // file.
    return waitUntil([&] { return m_operator.item(name) != nullptr; }, PAGE_WAIT_MS);
}

void FirstRunWalk::screenshot(const QString &name)
{
    // Let pending bindings and animations settle into the frame that is grabbed.
    settle(300);
    // Example: the third shot named "wizard-auto-config" is saved as
    // "<dir>/03-wizard-auto-config.png". The counter advances even when saving fails.
    const QString path = QStringLiteral("%1/%2-%3.png").arg(m_screenshots).arg(++m_shots, 2, 10, QChar('0')).arg(name);
    const QImage shot = m_operator.grab();
    // A missing view gives a null image, which is reported like a failed save.
    if (!shot.isNull() && shot.save(path)) {
        std::printf("screenshot: %s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "first run: could not save %s\n", qPrintable(path));
    }
}

bool FirstRunWalk::run()
{
    // Short-circuits, so the project is never walked after a failed wizard step.
    return walkWizard() && walkProject();
}

bool FirstRunWalk::chooseAndConfirm(const QString &row, const char *what, const QString &shot)
{
    // If the row is not found, okButton never becomes enabled and the step below fails on its
    // timeout.
    m_operator.click(row);
    if (!step(waitUntil([&] { return m_operator.enabled("okButton"); }, PAGE_WAIT_MS), what)) {
        return false;
    }
    screenshot(shot);
    m_operator.click("okButton");
    return true;
}

bool FirstRunWalk::trustAndConfirm(const QString &row)
{
    WindowOperator &op = m_operator;
    op.click(row);
    // The build signs the demo's descriptor; the key beside it is offered once its signature
    // has been checked, and the operator trusts it.
    auto trustSwitch = [&] { return op.item("trustPublisherSwitch"); };
    if (!step(waitUntil([&] { return trustSwitch() && trustSwitch()->isVisible(); }, SERVER_WAIT_MS),
              "the publisher key offered")) {
        return false;
    }
    // Clicking at the item's centre needs it on screen, so its list is scrolled first.
    op.scrollIntoView(trustSwitch());
    op.click(trustSwitch());
    if (!step(waitUntil([&] { return trustSwitch()->property("checked").toBool() && op.enabled("okButton"); },
                        PAGE_WAIT_MS),
              "the publisher trusted")) {
        return false;
    }
    // Logs the publisher the summary page names for the trusted key.
    std::printf("first run: %s\n", qPrintable(op.text("publisherLabel")));
    screenshot("wizard-summary");
    op.click("okButton");
    return true;
}

bool FirstRunWalk::walkWizard()
{
    WindowOperator &op = m_operator;
    // A language list with more than one row is taken as the sign that the pack has arrived.
    if (!step(waitForPage("LanguageSettingsWizardPage.qml"), "the language page") ||
        !step(waitUntil([&] { return op.count("languagesList") > 1; }, SERVER_WAIT_MS),
              "the language pack downloaded")) {
        return false;
    }
    QString english;
    // Keeps the last row whose text contains "English".
    for (int row = 0; row < op.count("languagesList"); ++row) {
        if (textIn(op.item("languageRow" + QString::number(row))).contains("English")) {
            english = "languageRow" + QString::number(row);
        }
    }
    if (!chooseAndConfirm(english, "English chosen", "wizard-language")) {
        return false;
    }

    if (!step(waitForPage("ProfilesManagementWizardPage.qml"), "the profiles page")) {
        return false;
    }
    screenshot("wizard-profiles");
    // Starts a new profile, which leads to the automatic configuration page.
    op.click("newButton");

    if (!step(waitForPage("CurrentProfileAutoConfigWizardPage.qml"), "the automatic configuration page") ||
        !step(waitUntil([&] { return op.item("appRow0") != nullptr; }, SERVER_WAIT_MS),
              "the server found by discovery")) {
        return false;
    }
    screenshot("wizard-auto-config");
    op.click("credentialsButton");

    if (!step(waitForPage("CurrentProfileAuthorizationWizardPage.qml"), "the authorization page") ||
        !step(op.type("userNameField", m_credentials.userName), "the user name typed") ||
        !step(op.type("passwordField", m_credentials.password), "the password typed")) {
        return false;
    }
    screenshot("wizard-authorization");
    // Submits the credentials; the wizard returns to the automatic configuration page, which is
    // checked next.
    op.pressEnter();

    // Only the chosen server is sent the password's proof, so its row shows access granted
    // once it is chosen, within one scan.
    if (!step(waitForPage("CurrentProfileAutoConfigWizardPage.qml"), "back on the automatic configuration") ||
        !step(waitUntil([&] { return op.item("appRow0") != nullptr; }, SERVER_WAIT_MS), "the server listed again")) {
        return false;
    }
    op.click("appRow0");
    // The row's text must start with "[v]" and OK must be enabled before the walk goes on.
    if (!step(waitUntil([&] { return textIn(op.item("appRow0")).startsWith("[v]") && op.enabled("okButton"); },
                        SERVER_WAIT_MS),
              "access granted to the chosen server")) {
        return false;
    }
    screenshot("wizard-auto-config-granted");
    op.click("okButton");

    if (!step(waitForPage("CurrentProfileSummaryWizardPage.qml"), "the summary page") ||
        !step(waitUntil([&] { return op.item("projectRow0") != nullptr; }, PAGE_WAIT_MS),
              "the server's projects listed")) {
        return false;
    }
    // The summary page asks for the project and its publisher's key before it moves on.
    if (!trustAndConfirm("projectRow0")) {
        return false;
    }

    // Requires the installed entry file as well as an enabled OK and an "OK" status, since those
    // two alone also show on an idle page.
    const auto downloaded = [&] {
        return projectInstalled(op) && op.enabled("okButton") && op.text("statusLabel") == "OK";
    };
    if (!step(waitForPage("CurrentProfileProjectUpdateWizardPage.qml"), "the project update page") ||
        !step(waitUntil(downloaded, SERVER_WAIT_MS), "the project downloaded")) {
        return false;
    }
    screenshot("wizard-project-update");
    op.click("okButton");
    return true;
}

// Opens one project page, lets it settle for settleMs, saves it, and goes back to the main page,
// which the next visit starts from.
bool FirstRunWalk::visitProjectPage(const QString &button, const QString &page, const QString &shot, int settleMs)
{
    WindowOperator &op = m_operator;
    op.click(button);
    if (!step(waitForProjectPage(page), qPrintable("the project page " + page))) {
        return false;
    }
    // Live values (and the charts' histories) need a few communication cycles to show.
    settle(settleMs);
    screenshot(shot);
    op.click("backButton");
    return step(waitForProjectPage("demoMainPage"), "back on the project's main page");
}

// Opens a wizard page from the project and leaves it with Cancel, so the profile is not changed.
bool FirstRunWalk::visitWizardFromProject(const QString &button, const QString &file, const QString &shot)
{
    WindowOperator &op = m_operator;
    op.click(button);
    if (!step(waitForPage(file), qPrintable("the wizard page " + file + " opened from the project"))) {
        return false;
    }
    screenshot(shot);
    op.click("cancelButton");
    return step(waitForProjectPage("demoMainPage"), "Cancel returned to the project");
}

bool FirstRunWalk::walkProject()
{
    if (!step(waitForProjectPage("demoMainPage"), "the reference project's main page")) {
        return false;
    }
    // The page shows live values once the first cycles have answered.
    settle(3000);
    screenshot("project-main");
    // The charts come last, so the other visits add to the time their histories spend filling.
    return visitProjectPage("profileButton", "demoProfilePage", "project-profile", 500) &&
           visitProjectPage("statisticsButton", "demoStatisticsPage", "project-statistics", 2000) &&
           visitProjectPage("visualizationButton", "demoVisualizationPage", "project-visualization", 3000) &&
           visitWizardFromProject("manualConfigButton", "CurrentProfileManualConfigWizardPage.qml",
                                  "wizard-manual-config") &&
           visitWizardFromProject("appSettingsButton", "AppSettingsWizardPage.qml", "wizard-app-settings") &&
           // The histories fill at one value a second from the project's start.
           visitProjectPage("chartsButton", "demoChartsPage", "project-charts", 15000);
}

} // namespace vezeddemo
