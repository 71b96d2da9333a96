// The application manager against simulators answering discovery: probes, credentials
// outcomes, descriptor downloads and the filtering of what answered. Broadcasts, so only
// run through run-in-netns.
#include "AppManagerTestSupport.h"

#include "LogCapture.h"
#include "NetnsGuard.h"
#include "Simulator.h"
#include "UpdateServer.h"

#include "vezed/settings/Config.h"

#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using vezed::apps::AppInfo;
using vezed::apps::AppManager;
using vezed::apps::ServiceInfo;
using Status = ServiceInfo::CredentialsStatus;

namespace {

constexpr std::uint16_t QUERY_PORT = 2305;
constexpr int CYCLE_WAIT_MS = 20000;

struct SimSpec {
    std::string uid;
    std::string credentials = "disabled";
    std::vector<vezudesim::SimUser> users{};
    std::string projectUrls{};
    std::string wanHost{};
    std::uint32_t wanPort = 0;
    std::string listen = "127.0.0.1";
    std::vector<vezudesim::SimService> extraServices{};
};

std::unique_ptr<vezudesim::Simulator> startSimulator(const SimSpec &spec)
{
    vezudesim::SimConfig config;
    config.listen = spec.listen;
    config.port = 0;
    config.demo = false;
    config.discoveryPort = QUERY_PORT;
    config.uid = spec.uid;
    config.credentials = vezudesim::parseCredentialsMode(spec.credentials);
    config.users = spec.users;
    config.projectUrls = spec.projectUrls;
    config.wanHost = spec.wanHost;
    config.wanPort = spec.wanPort;
    config.extraServices = spec.extraServices;
    auto simulator = std::make_unique<vezudesim::Simulator>(config);
    simulator->start();
    return simulator;
}

std::size_t count(const vezedtest::LogCapture &log, const std::string &text)
{
    const auto records = log.records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&text](const auto &record) {
        return record.line.find(text) != std::string::npos;
    }));
}

// The manager of one test with the profile it runs with.
struct Fixture {
    explicit Fixture(const QString &user = "op", const QString &password = "secret")
    {
        vezedtest::fillProfile(profile, user, password, QString::number(QUERY_PORT), "2306");
    }

    // Starts with the profile and waits for the first published list.
    vezed::apps::AppInfosPtr firstCycle()
    {
        manager.profileConfigChanged(&profile);
        manager.start();
        if (!QTest::qWaitFor([this] { return published.count() >= 1; }, CYCLE_WAIT_MS)) {
            return {};
        }
        return published.last();
    }

    vezed::profiles::ProfileConfig profile;
    AppManager manager;
    vezedtest::PublishedLists published{manager};
};

const ServiceInfo *vxService(const QSharedPointer<AppInfo> &app)
{
    for (const auto &service : app->getRawServiceInfos()) {
        if (service->protocol() == "vxprotocol") {
            return service.data();
        }
    }
    return nullptr;
}

QStringList projectsOf(const ServiceInfo &service)
{
    QStringList projects;
    for (const auto &project : service.getRawUserProjectInfos()) {
        projects << project->getName() + " " + project->getVersion();
    }
    return projects;
}

} // namespace

class AppManagerNetnsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutAProfileNoQueryIsSent();
    void everyCredentialsOutcomeAtOnce_data();
    void everyCredentialsOutcomeAtOnce();
    void emptyUserNameIsGrantedUntilTheServerRefuses();
    void projectAddressesWanAddressAndOtherProtocols();
    void unreachableServiceFailsTheCycleAndTheListStays();
    void loopbackAnswerWinsWithinOneUid();

private:
    std::unique_ptr<vezudesim::UpdateServer> m_updates;
    std::string m_descriptorUrl;
};

void AppManagerNetnsTest::initTestCase()
{
    const std::string others = vezedtest::otherInterfacesUp();
    if (!others.empty()) {
        QFAIL(("refusing to broadcast: interfaces up besides loopback: " + others).c_str());
    }
    m_updates = std::make_unique<vezudesim::UpdateServer>(VEZED_UPDATE_TREE, "127.0.0.1", 0);
    m_updates->start();
    m_descriptorUrl = "http://127.0.0.1:" + std::to_string(m_updates->port()) + "/projects/demo-5.1.2.xml";
}

void AppManagerNetnsTest::withoutAProfileNoQueryIsSent()
{
    vezedtest::LogCapture log(common::LogLevel::DebugLo);
    const auto simulator = startSimulator({.uid = "quiet"});
    Fixture fixture;
    fixture.manager.start();
    QTRY_VERIFY(log.contains("AppManager::thread() started"));
    // Nothing to wait for: a few idle steps of the worker pass without a query.
    QTest::qWait(2500);
    QCOMPARE(simulator->discovery()->answered(), 0u);
    QVERIFY(!log.contains("start disocvery"));

    fixture.manager.profileConfigChanged(&fixture.profile);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.published.count() >= 1, CYCLE_WAIT_MS);
    QVERIFY(simulator->discovery()->answered() >= 1);
    QVERIFY(vezedtest::findByUid(fixture.published.last(), "quiet"));

    // Without a profile again the worker goes quiet from the next cycle on.
    fixture.manager.profileConfigChanged(nullptr);
    fixture.manager.stop();
}

void AppManagerNetnsTest::everyCredentialsOutcomeAtOnce_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("comment");
    QTest::newRow("pl") << "pl" << "Projekt demonstracyjny: pompa i zbiornik, statystyki komunikacji, wykresy";
    QTest::newRow("de") << "de" << "Demoprojekt: Pumpe und Behälter, Kommunikationsstatistik, Diagramme";
    QTest::newRow("fr falls back") << "fr" << "Demo Project: pump and tank, communication statistics, charts";
}

void AppManagerNetnsTest::everyCredentialsOutcomeAtOnce()
{
    QFETCH(QString, language);
    QFETCH(QString, comment);
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    struct Outcome {
        SimSpec spec;
        Status status;
        bool listsProjects;
    };
    // The profile is op/secret; each simulator treats it differently.
    const std::vector<Outcome> outcomes = {
        {{.uid = "granted", .credentials = "required", .users = {{"op", "secret", true, true}}},
         ServiceInfo::CS_GRANTED, true},
        {{.uid = "disabled", .credentials = "disabled", .users = {{"op", "other", true, true}}},
         ServiceInfo::CS_NOT_REQUIRED, true},
        {{.uid = "wrong-password", .credentials = "required", .users = {{"op", "other", true, true}}},
         ServiceInfo::CS_DENIED, false},
        {{.uid = "unknown-user", .credentials = "required", .users = {{"someone", "secret", true, true}}},
         ServiceInfo::CS_DENIED, false},
        {{.uid = "no-read", .credentials = "required", .users = {{"op", "secret", false, true}}},
         ServiceInfo::CS_NO_READ_PERMISSIONS, false},
    };
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
    for (Outcome outcome : outcomes) {
        outcome.spec.projectUrls = m_descriptorUrl;
        simulators.push_back(startSimulator(outcome.spec));
    }
    vezed::Config config;
    config.setCurrentLanguage(language);
    Fixture fixture;
    fixture.manager.configChanged(&config);
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    for (const Outcome &outcome : outcomes) {
        const QString uid = QString::fromStdString(outcome.spec.uid);
        const auto app = vezedtest::findByUid(apps, uid);
        QVERIFY2(app, qPrintable(uid));
        QCOMPARE(app->getIp(), QString("127.0.0.1"));
        const ServiceInfo *service = vxService(app);
        QVERIFY(service != nullptr);
        QCOMPARE(service->getCredentialsStatus(), outcome.status);
        QCOMPARE(app->getBestService(), service);
        if (!outcome.listsProjects) {
            QVERIFY2(service->getRawUserProjectInfos().isEmpty(), qPrintable(uid));
            continue;
        }
        QCOMPARE(projectsOf(*service), (QStringList{"demo 5.1.1", "demo 5.1.2"}));
        QCOMPARE(service->getRawUserProjectInfos().last()->getComment(), comment);
        QCOMPARE(service->getRawUserProjectInfos().last()->getDescFileUrl(), QString::fromStdString(m_descriptorUrl));
    }
    // Every simulator heard the one query of the cycle, though all share the query port.
    for (const auto &simulator : simulators) {
        QVERIFY(simulator->discovery()->answered() >= 1);
    }
    // The list the page shows is the merged one.
    QTRY_COMPARE(fixture.manager.getApps()->rowCount(), static_cast<int>(outcomes.size()));
    fixture.manager.stop();
}

void AppManagerNetnsTest::emptyUserNameIsGrantedUntilTheServerRefuses()
{
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    const struct {
        const char *uid;
        const char *credentials;
        Status status;
    } cases[] = {
        {"needs-credentials", "required", ServiceInfo::CS_DENIED},
        {"open", "disabled", ServiceInfo::CS_GRANTED},
        {"old-server", "unknown", ServiceInfo::CS_GRANTED},
    };
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
    for (const auto &c : cases) {
        simulators.push_back(startSimulator(
            {.uid = c.uid, .credentials = c.credentials, .users = {{"op", "secret", true, true}}, .projectUrls = m_descriptorUrl}));
    }
    Fixture fixture("", "");
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    for (const auto &c : cases) {
        const auto app = vezedtest::findByUid(apps, c.uid);
        QVERIFY2(app, c.uid);
        QCOMPARE(vxService(app)->getCredentialsStatus(), c.status);
        QCOMPARE(vxService(app)->getRawUserProjectInfos().isEmpty(), c.status == ServiceInfo::CS_DENIED);
    }
    fixture.manager.stop();
}

void AppManagerNetnsTest::projectAddressesWanAddressAndOtherProtocols()
{
    vezedtest::LogCapture log(common::LogLevel::Warning);
    const std::string bad = "http://127.0.0.1:" + std::to_string(m_updates->port()) + "/projects/missing.xml";
    const struct {
        SimSpec spec;
        QStringList projects;
        QString wanHost;
        QString wanPort;
    } cases[] = {
        // Two descriptors and an empty third address: three downloads, the third fails.
        {{.uid = "two-and-empty", .projectUrls = m_descriptorUrl + "|" + m_descriptorUrl + "|"},
         {"demo 5.1.1", "demo 5.1.2", "demo 5.1.1", "demo 5.1.2"}, "", ""},
        {{.uid = "one-missing", .projectUrls = bad + "|" + m_descriptorUrl}, {"demo 5.1.1", "demo 5.1.2"}, "", ""},
        {{.uid = "wan", .wanHost = "plant.example", .wanPort = 5000}, {}, "plant.example", "5000"},
        {{.uid = "wan-host-only", .wanHost = "plant.example", .wanPort = 0}, {}, "", ""},
        {{.uid = "with-opcua",
          .projectUrls = m_descriptorUrl,
          .extraServices = {{"opcua", "1.0", 4840}}},
         {"demo 5.1.1", "demo 5.1.2"}, "", ""},
    };
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
    for (const auto &c : cases) {
        simulators.push_back(startSimulator(c.spec));
    }
    Fixture fixture;
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    for (const auto &c : cases) {
        const auto app = vezedtest::findByUid(apps, QString::fromStdString(c.spec.uid));
        QVERIFY2(app, c.spec.uid.c_str());
        const ServiceInfo *service = vxService(app);
        QCOMPARE(service->getCredentialsStatus(), ServiceInfo::CS_NOT_REQUIRED);
        QCOMPARE(projectsOf(*service), c.projects);
        QCOMPARE(service->getWanHostName(), c.wanHost);
        QCOMPARE(service->getWanTcpPort(), c.wanPort);
        QCOMPARE(app->getRawServiceInfos().size(), 1 + static_cast<int>(c.spec.extraServices.size()));
        for (const auto &other : app->getRawServiceInfos()) {
            if (other.data() != service) {
                QCOMPARE(other->getCredentialsStatus(), ServiceInfo::CS_UNKNOWN);
                QVERIFY(other->getRawUserProjectInfos().isEmpty());
            }
        }
    }
    fixture.manager.stop();
    // One cycle or more ran; each failed download is logged on its own, once per cycle.
    const std::size_t cycles = count(log, "AppManager downloadUserProjectConfig exception: ") / 2;
    QVERIFY(cycles >= 1);
    QCOMPARE(count(log, "AppManager downloadUserProjectConfig exception: "), 2 * cycles);
    QVERIFY(!log.contains("AppManager thread exception"));
}

void AppManagerNetnsTest::unreachableServiceFailsTheCycleAndTheListStays()
{
    vezedtest::LogCapture log(common::LogLevel::Warning);
    const auto reachable = startSimulator({.uid = "reachable"});
    Fixture fixture;
    QVERIFY(fixture.firstCycle());
    QTRY_COMPARE(fixture.manager.getApps()->rowCount(), 1);

    // A second application announces a protocol service where nothing listens.
    const auto broken = startSimulator({.uid = "broken", .extraServices = {{"vxprotocol", "1.0", 9}}});
    QTRY_VERIFY_WITH_TIMEOUT(count(log, "AppManager thread exception: ") >= 1, CYCLE_WAIT_MS);
    const auto publishedBefore = fixture.published.count();
    QTRY_VERIFY_WITH_TIMEOUT(count(log, "AppManager thread exception: ") >= 3, CYCLE_WAIT_MS);
    QCOMPARE(fixture.published.count(), publishedBefore);
    QCOMPARE(fixture.manager.getApps()->rowCount(), 1);
    QCOMPARE(fixture.manager.getApps()->getAppInfos().first()->getUid(), QString("reachable"));
    fixture.manager.stop();
}

void AppManagerNetnsTest::loopbackAnswerWinsWithinOneUid()
{
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    // Two networks besides loopback, so that the query goes out three times, once per network.
    QVERIFY(vezedtest::addDummyInterface("d0", {"192.0.2.1/25"}));
    QVERIFY(vezedtest::addDummyInterface("d1", {"192.0.2.129/25"}));
    // Answers through every network, from one process.
    const auto everywhere = startSimulator({.uid = "everywhere", .listen = "0.0.0.0"});
    // Two answers of one uid, neither through loopback.
    const auto first = startSimulator({.uid = "twice-remote", .listen = "192.0.2.1"});
    const auto second = startSimulator({.uid = "twice-remote", .listen = "192.0.2.129"});
    Fixture fixture;
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    QStringList seen;
    for (const auto &app : *apps) {
        seen << app->getUid() + "@" + app->getIp();
    }
    seen.sort();
    QCOMPARE(seen, (QStringList{"everywhere@127.0.0.1", "twice-remote@192.0.2.1", "twice-remote@192.0.2.129"}));
    QVERIFY2(everywhere->discovery()->answered() >= 3, "the query went out on every network");
    QTRY_COMPARE(fixture.manager.getApps()->rowCount(), 3);
    fixture.manager.stop();
}

int main(int argc, char **argv)
{
    vezedtest::ContextApplication app(argc, argv);
    AppManagerNetnsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AppManagerNetnsTest.moc"
