// The application manager against simulators answering discovery: probes, credentials
// outcomes, descriptor downloads and the filtering of what answered; where the login proof
// goes, how a broken or slow peer is contained and how a cycle is bounded. Broadcasts, so only
// run through run-in-netns.
#include "AppManagerTestSupport.h"

#include "LogCapture.h"
#include "NetnsGuard.h"
#include "Simulator.h"
#include "UpdateServer.h"

#include "vezed/discovery/OrphanedRuns.h"
#include "vezed/settings/Config.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using vezed::discovery::AppInfo;
using vezed::discovery::AppManager;
using vezed::discovery::ServiceInfo;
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

// A server application of its own: answers discovery from `address` under the name and uid
// given, and answers every request of its protocol service with one fixed salt, noting what it
// was sent. What a stranger on the plant network could set up.
class RogueResponder {
public:
    static constexpr const char *FIXED_SALT_ANSWER =
        "credentials_resp(salt=0123456789abcdef0123456789abcdef01234567;);";

    RogueResponder(const std::string &address, const std::string &uid, const std::string &name)
        : m_handler(m_variables, m_credentials, vezudesim::CredentialsMode::REQUIRED)
    {
        m_handler.setTap([this](std::string_view request, std::string &response) {
            std::lock_guard lock(m_mutex);
            m_requests.emplace_back(request);
            response = FIXED_SALT_ANSWER;
        });
        m_server = std::make_unique<vezudesim::ProtocolServer>(m_handler, address, 0);
        m_server->start();
        vxprotocol::v2::DiscoveryAnswer answer{uid, name, "rogue", "1.0", {{m_server->port(), "vxprotocol", "1.0", 0}}};
        m_discovery = std::make_unique<vezudesim::DiscoveryResponder>(address, QUERY_PORT, answer);
        m_discovery->start();
    }

    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    vezudesim::VariableTable m_variables;
    vezudesim::CredentialsBook m_credentials;
    vezudesim::RequestHandler m_handler;
    std::unique_ptr<vezudesim::ProtocolServer> m_server;
    std::unique_ptr<vezudesim::DiscoveryResponder> m_discovery;
};

bool anyCarriesAPassword(const std::vector<std::string> &requests)
{
    return std::any_of(requests.begin(), requests.end(),
                       [](const std::string &request) { return request.find("password=") != std::string::npos; });
}

std::size_t proofsIn(const std::vector<std::string> &requests)
{
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [](const std::string &request) {
        return request.find("password=") != std::string::npos;
    }));
}

// A protocol service that takes every connection and never says a word: the kernel completes
// the connection, nobody ever reads it. What a hung device looks like from outside.
class SilentService {
public:
    SilentService()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
    }

    ~SilentService()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }

    SilentService(const SilentService &) = delete;
    SilentService &operator=(const SilentService &) = delete;

    std::uint16_t port() const { return m_port; }

    // Whether a connection waits to be taken, that is whether someone has connected.
    bool contacted() const
    {
        pollfd waiting{m_socket, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
};

// Records what is logged and holds the discovery worker at its last record until the test
// releases it, or `hold` is over: a stop() that waited for the worker would have to sit the hold
// out, visibly, however soon the worker leaves what it was doing. Replaces the callback of the
// LogCapture made before it, which puts the log's settings back.
class HeldLastRecord {
public:
    explicit HeldLastRecord(std::chrono::milliseconds hold) : m_state(std::make_shared<State>())
    {
        common::Log::setCallback([state = m_state, hold](common::LogLevel, const std::string &line) {
            std::unique_lock lock(state->mutex);
            state->lines.push_back(line);
            if (line.find("AppManager::thread() finished") != std::string::npos) {
                state->reached = true;
                state->changed.wait_for(lock, hold, [&state] { return state->released; });
            }
        });
    }

    ~HeldLastRecord()
    {
        release();
        common::Log::setCallback({});
    }

    HeldLastRecord(const HeldLastRecord &) = delete;
    HeldLastRecord &operator=(const HeldLastRecord &) = delete;

    // Whether the worker has come to its last record.
    bool reached() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->reached;
    }

    void release() const
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->released = true;
        }
        m_state->changed.notify_all();
    }

    bool contains(const std::string &text) const
    {
        std::lock_guard lock(m_state->mutex);
        return std::any_of(m_state->lines.begin(), m_state->lines.end(),
                           [&text](const std::string &line) { return line.find(text) != std::string::npos; });
    }

private:
    // Shared with the callback, which the log may still be calling when this object goes.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> lines;
        bool reached = false;
        bool released = false;
    };
    std::shared_ptr<State> m_state;
};

// The applications the worker handed over one by one, in the order they reached the test's
// thread (queued, as the manager gets them).
class ProbedApplications : public QObject {
public:
    explicit ProbedApplications(AppManager &manager)
    {
        connect(
            &manager, &AppManager::updatedApplications, this,
            [this](const vezed::discovery::AppInfosPtr &apps) {
                for (const auto &app : *apps) {
                    m_uids << app->getUid();
                }
            },
            Qt::QueuedConnection);
    }

    const QStringList &uids() const { return m_uids; }

private:
    QStringList m_uids;
};

// The manager of one test with the profile it runs with.
struct Fixture {
    explicit Fixture(const QString &user = "op", const QString &password = "secret")
    {
        vezedtest::fillProfile(profile, user, password, QString::number(QUERY_PORT), "2306");
    }

    // A stopped worker ends on its own; it must have ended before the test's log capture and
    // servers go.
    ~Fixture()
    {
        manager.stop();
        if (!QTest::qWaitFor([this] { return !manager.isWorkerRunning(); }, CYCLE_WAIT_MS)) {
            std::fputs("the discovery worker did not end after stop\n", stderr);
        }
    }

    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    // Starts with the profile and waits for the first published list.
    vezed::discovery::AppInfosPtr firstCycle()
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

int rowOf(AppManager &manager, const QString &uid)
{
    const auto &apps = manager.getApps()->getAppInfos();
    for (int row = 0; row < apps.size(); ++row) {
        if (apps.at(row)->getUid() == uid) {
            return row;
        }
    }
    return -1;
}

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
    void everyCredentialsOutcome();
    void projectCommentsFollowTheLanguage_data();
    void projectCommentsFollowTheLanguage();
    void emptyUserNameIsGrantedUntilTheServerRefuses();
    void projectAddressesWanAddressAndOtherProtocols();
    void noProofReachesAnUnchosenResponder_data();
    void noProofReachesAnUnchosenResponder();
    void unreachableServiceIsMarkedAndTheCycleGoesOn();
    void silentServicesDoNotHoldUpTheOthers();
    void leavingWhileAProbeWaitsOnASilentService_data();
    void leavingWhileAProbeWaitsOnASilentService();
    void leavingWhileADescriptorTricklesKeepsTheWindowAlive_data();
    void leavingWhileADescriptorTricklesKeepsTheWindowAlive();
    void cycleBoundsCutWithOneWarning();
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

void AppManagerNetnsTest::everyCredentialsOutcome()
{
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    struct Outcome {
        SimSpec spec;
        // Before the operator picks the application, and once it is picked.
        Status unchosen;
        Status chosen;
        bool listsProjects;
    };
    // The profile is op/secret; each simulator treats it differently. Only a picked
    // application is given the proof, so the others stay not tried.
    const std::vector<Outcome> outcomes = {
        {{.uid = "granted", .credentials = "required", .users = {{"op", "secret", true, true}}},
         ServiceInfo::CS_NOT_TRIED,
         ServiceInfo::CS_GRANTED,
         true},
        {{.uid = "disabled", .credentials = "disabled", .users = {{"op", "other", true, true}}},
         ServiceInfo::CS_NOT_REQUIRED,
         ServiceInfo::CS_NOT_REQUIRED,
         true},
        {{.uid = "wrong-password", .credentials = "required", .users = {{"op", "other", true, true}}},
         ServiceInfo::CS_NOT_TRIED,
         ServiceInfo::CS_DENIED,
         false},
        {{.uid = "unknown-user", .credentials = "required", .users = {{"someone", "secret", true, true}}},
         ServiceInfo::CS_NOT_TRIED,
         ServiceInfo::CS_DENIED,
         false},
        {{.uid = "no-read", .credentials = "required", .users = {{"op", "secret", false, true}}},
         ServiceInfo::CS_NOT_TRIED,
         ServiceInfo::CS_NO_READ_PERMISSIONS,
         false},
    };
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
    for (Outcome outcome : outcomes) {
        outcome.spec.projectUrls = m_descriptorUrl;
        simulators.push_back(startSimulator(outcome.spec));
    }
    Fixture fixture;
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    for (const Outcome &outcome : outcomes) {
        const QString uid = QString::fromStdString(outcome.spec.uid);
        const auto app = vezedtest::findByUid(apps, uid);
        QVERIFY2(app, qPrintable(uid));
        QCOMPARE(app->getIp(), QString("127.0.0.1"));
        const ServiceInfo *service = vxService(app);
        QVERIFY(service != nullptr);
        QCOMPARE(service->getCredentialsStatus(), outcome.unchosen);
        QCOMPARE(app->getBestService(), service);
        QCOMPARE(service->getRawUserProjectInfos().isEmpty(), outcome.unchosen != ServiceInfo::CS_NOT_REQUIRED);
    }
    // Every simulator heard the one query of the cycle, though all share the query port.
    for (const auto &simulator : simulators) {
        QVERIFY(simulator->discovery()->answered() >= 1);
    }
    // The list the page shows is the merged one.
    QTRY_COMPARE(fixture.manager.getApps()->rowCount(), static_cast<int>(outcomes.size()));

    // Picking one gets it probed with the proof: the choice follows its new record.
    for (const Outcome &outcome : outcomes) {
        const QString uid = QString::fromStdString(outcome.spec.uid);
        fixture.manager.selectApplication(rowOf(fixture.manager, uid));
        QVERIFY2(fixture.manager.getApp() != nullptr, qPrintable(uid));
        QTRY_VERIFY2_WITH_TIMEOUT(fixture.manager.getApp()->getBestCredentialsStatus() == outcome.chosen,
                                  qPrintable(uid), CYCLE_WAIT_MS);
        QCOMPARE(fixture.manager.getApp()->getUid(), uid);
        QCOMPARE(fixture.manager.getSvc(), fixture.manager.getApp()->getBestService());
        QCOMPARE(fixture.manager.getApps()->getAppInfos().at(rowOf(fixture.manager, uid)).data(),
                 fixture.manager.getApp());
        if (outcome.listsProjects) {
            QCOMPARE(projectsOf(*fixture.manager.getSvc()), (QStringList{"demo 5.1.1", "demo 5.1.2"}));
            QCOMPARE(fixture.manager.getSrvcUpis()->rowCount(), 2);
        } else {
            QVERIFY2(fixture.manager.getSvc()->getRawUserProjectInfos().isEmpty(), qPrintable(uid));
        }
    }
}

void AppManagerNetnsTest::projectCommentsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("comment");
    QTest::newRow("pl") << "pl"
                        << "Projekt demonstracyjny: pompa i zbiornik, statystyki komunikacji, wykresy";
    QTest::newRow("de") << "de"
                        << "Demoprojekt: Pumpe und Behälter, Kommunikationsstatistik, Diagramme";
    QTest::newRow("fr falls back") << "fr"
                                   << "Demo Project: pump and tank, communication statistics, charts";
}

void AppManagerNetnsTest::projectCommentsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, comment);
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    const auto simulator = startSimulator({.uid = "open", .projectUrls = m_descriptorUrl});
    vezed::Config config;
    config.setCurrentLanguage(language);
    Fixture fixture;
    fixture.manager.configChanged(&config);
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    const auto app = vezedtest::findByUid(apps, "open");
    QVERIFY(app);
    const ServiceInfo *service = vxService(app);
    QCOMPARE(projectsOf(*service), (QStringList{"demo 5.1.1", "demo 5.1.2"}));
    QCOMPARE(service->getRawUserProjectInfos().last()->getComment(), comment);
    QCOMPARE(service->getRawUserProjectInfos().last()->getDescFileUrl(), QString::fromStdString(m_descriptorUrl));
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
        simulators.push_back(startSimulator({.uid = c.uid,
                                             .credentials = c.credentials,
                                             .users = {{"op", "secret", true, true}},
                                             .projectUrls = m_descriptorUrl}));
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
         {"demo 5.1.1", "demo 5.1.2", "demo 5.1.1", "demo 5.1.2"},
         "",
         ""},
        {{.uid = "one-missing", .projectUrls = bad + "|" + m_descriptorUrl}, {"demo 5.1.1", "demo 5.1.2"}, "", ""},
        {{.uid = "wan", .wanHost = "plant.example", .wanPort = 5000}, {}, "plant.example", "5000"},
        {{.uid = "wan-host-only", .wanHost = "plant.example", .wanPort = 0}, {}, "", ""},
        {{.uid = "with-opcua", .projectUrls = m_descriptorUrl, .extraServices = {{"opcua", "1.0", 4840}}},
         {"demo 5.1.1", "demo 5.1.2"},
         "",
         ""},
    };
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
    for (const auto &c : cases) {
        simulators.push_back(startSimulator(c.spec));
    }
    Fixture fixture;
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    // Stopped in the pause after the first cycle, so that the log holds whole cycles only.
    fixture.manager.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.manager.isWorkerRunning(), CYCLE_WAIT_MS);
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
    // Each failed download (the empty address and the missing file) is logged once per
    // cycle, and ends only itself.
    QCOMPARE(count(log, "AppManager downloadUserProjectConfig exception: "),
             2 * static_cast<std::size_t>(fixture.published.count()));
    QVERIFY(!log.contains("AppManager thread exception"));
    QVERIFY(!log.contains("AppManager probe of"));
}

void AppManagerNetnsTest::noProofReachesAnUnchosenResponder_data()
{
    QTest::addColumn<bool>("profileKnowsTheServer"); // else the operator picks it on the page
    QTest::addColumn<bool>("rogueCopiesTheUid");
    QTest::newRow("picked on the page") << false << false;
    QTest::newRow("the profile's application at its address") << true << false;
    QTest::newRow("picked on the page, its uid copied elsewhere") << false << true;
    QTest::newRow("the profile's application, its uid copied elsewhere") << true << true;
}

void AppManagerNetnsTest::noProofReachesAnUnchosenResponder()
{
    QFETCH(bool, profileKnowsTheServer);
    QFETCH(bool, rogueCopiesTheUid);
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    const auto real = startSimulator({.uid = "plant",
                                      .credentials = "required",
                                      .users = {{"op", "secret", true, true}},
                                      .projectUrls = m_descriptorUrl,
                                      .listen = "127.0.0.2"});
    const QString rogueUid = rogueCopiesTheUid ? "plant" : "rogue";
    const RogueResponder rogue("127.0.0.3", rogueUid.toStdString(),
                               rogueCopiesTheUid ? "ze-vezude" : "totally-unrelated");
    const auto at = [](const vezed::discovery::AppInfosPtr &apps, const QString &uid, const QString &ip) {
        QSharedPointer<AppInfo> found;
        for (const auto &app : *apps) {
            if (app->getUid() == uid && app->getIp() == ip) {
                found = app;
            }
        }
        return found;
    };
    Fixture fixture;
    if (profileKnowsTheServer) {
        fixture.profile.setVxServerAppUid("plant");
        fixture.profile.setVxServerHostName("127.0.0.2");
        fixture.profile.setVxServerPortNumber(QString::number(real->port()));
    }
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    const auto rogueApp = at(apps, rogueUid, "127.0.0.3");
    QVERIFY(rogueApp);
    QCOMPARE(rogueApp->getBestCredentialsStatus(), ServiceInfo::CS_NOT_TRIED);
    const auto realApp = at(apps, "plant", "127.0.0.2");
    QVERIFY(realApp);
    QCOMPARE(realApp->getBestCredentialsStatus(),
             profileKnowsTheServer ? ServiceInfo::CS_GRANTED : ServiceInfo::CS_NOT_TRIED);

    if (!profileKnowsTheServer) {
        const auto realRow = [&fixture] {
            const auto &listed = fixture.manager.getApps()->getAppInfos();
            for (int row = 0; row < listed.size(); ++row) {
                if (listed.at(row)->getUid() == "plant" && listed.at(row)->getIp() == "127.0.0.2") {
                    return row;
                }
            }
            return -1;
        };
        QTRY_VERIFY(realRow() >= 0);
        fixture.manager.selectApplication(realRow());
        const auto cyclesBefore = fixture.published.count();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.manager.getApp()->getBestCredentialsStatus() == ServiceInfo::CS_GRANTED,
                                 CYCLE_WAIT_MS);
        // The cycle under way may have passed the server already; the next one proves.
        QVERIFY(fixture.published.count() - cyclesBefore <= 2);
        QCOMPARE(fixture.manager.getApp()->getIp(), QString("127.0.0.2"));
        QCOMPARE(fixture.manager.getSrvcUpis()->rowCount(), 2);
    }
    // A few more cycles with the real server chosen: the rogue keeps getting salt requests only.
    const auto cycles = fixture.published.count();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.published.count() >= cycles + 2, CYCLE_WAIT_MS);
    QCOMPARE(vxService(at(fixture.published.last(), rogueUid, "127.0.0.3"))->getCredentialsStatus(),
             ServiceInfo::CS_NOT_TRIED);
    QCOMPARE(vxService(at(fixture.published.last(), "plant", "127.0.0.2"))->getCredentialsStatus(),
             ServiceInfo::CS_GRANTED);
    const auto requests = rogue.requests();
    QVERIFY(!requests.empty());
    QVERIFY(!anyCarriesAPassword(requests));
    // Counted on the rogue's side: every request it had was a salt request.
    QCOMPARE(proofsIn(requests), std::size_t{0});
    QVERIFY(std::all_of(requests.begin(), requests.end(),
                        [](const std::string &request) { return request.find("credentials(") != std::string::npos; }));
    QVERIFY(real->server().exchanges() > 0);
}

void AppManagerNetnsTest::silentServicesDoNotHoldUpTheOthers()
{
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    constexpr int TIMEOUT_MS = 3000;
    constexpr int SILENT = 4;
    std::vector<std::unique_ptr<SilentService>> silent;
    std::vector<std::unique_ptr<vezudesim::DiscoveryResponder>> answers;
    for (int i = 0; i < SILENT; ++i) {
        silent.push_back(std::make_unique<SilentService>());
        QVERIFY(silent.back()->port() != 0);
        answers.push_back(std::make_unique<vezudesim::DiscoveryResponder>(
            "127.0.0.1", QUERY_PORT,
            vxprotocol::v2::DiscoveryAnswer{"silent-" + std::to_string(i),
                                            "ze-vezude",
                                            "vezude-sim",
                                            "5.1.2",
                                            {{silent.back()->port(), "vxprotocol", "1.0", 0}}}));
        answers.back()->start();
    }
    const auto good = startSimulator({.uid = "good", .projectUrls = m_descriptorUrl});
    Fixture fixture;
    fixture.profile.setVxServerCommunicationTimeout(TIMEOUT_MS);
    const ProbedApplications probed(fixture.manager);
    QElapsedTimer since;
    since.start();
    fixture.manager.profileConfigChanged(&fixture.profile);
    fixture.manager.start();

    // The good application is on the page while every silent one still waits out its time-out,
    // before the cycle ends.
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(fixture.manager, "good") >= 0, CYCLE_WAIT_MS);
    QCOMPARE(fixture.manager.getApps()->rowCount(), 1);
    QCOMPARE(fixture.published.count(), 0);
    QCOMPARE(probed.uids(), QStringList{"good"});
    const auto &listed = fixture.manager.getApps()->getAppInfos();
    QCOMPARE(listed.first()->getBestCredentialsStatus(), ServiceInfo::CS_NOT_REQUIRED);
    QCOMPARE(projectsOf(*vxService(listed.first())), (QStringList{"demo 5.1.1", "demo 5.1.2"}));

    // The silent ones wait out one time-out together, not one after another.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.published.count() >= 1, CYCLE_WAIT_MS);
    const qint64 cycle = since.elapsed();
    QVERIFY2(cycle < (SILENT - 1) * TIMEOUT_MS, qPrintable(QString::number(cycle)));
    const auto apps = fixture.published.first();
    QCOMPARE(apps->size(), SILENT + 1);
    for (int i = 0; i < SILENT; ++i) {
        const auto app = vezedtest::findByUid(apps, QString("silent-%1").arg(i));
        QVERIFY(app);
        QCOMPARE(app->getBestCredentialsStatus(), ServiceInfo::CS_UNREACHABLE);
        QVERIFY(probed.uids().contains(app->getUid()));
    }
    QCOMPARE(probed.uids().first(), QString("good"));
    QCOMPARE(fixture.manager.getApps()->rowCount(), SILENT + 1);
    fixture.manager.stop();
    for (const auto &answer : answers) {
        answer->stop();
    }
}

void AppManagerNetnsTest::leavingWhileAProbeWaitsOnASilentService_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("page closed: stop") << false;
    QTest::newRow("state reset: the manager goes") << true;
}

void AppManagerNetnsTest::leavingWhileAProbeWaitsOnASilentService()
{
    QFETCH(bool, destroy);
    // Far longer than the worker may take to leave its exchange once stopped.
    constexpr int TIMEOUT_MS = 10000;
    constexpr qint64 LEAVE_MS = 1000;
    // A worker an earlier row left behind must not be taken for this one.
    vezed::discovery::OrphanedRuns::waitForAll();
    vezedtest::LogCapture log(common::LogLevel::Debug);
    const HeldLastRecord last(std::chrono::milliseconds(3000));
    const SilentService silent;
    vezudesim::DiscoveryResponder answer(
        "127.0.0.1", QUERY_PORT,
        {"silent", "ze-vezude", "vezude-sim", "5.1.2", {{silent.port(), "vxprotocol", "1.0", 0}}});
    answer.start();
    vezed::profiles::ProfileConfig profile;
    vezedtest::fillProfile(profile, "op", "secret", QString::number(QUERY_PORT), "2306");
    profile.setVxServerCommunicationTimeout(TIMEOUT_MS);
    auto manager = std::make_unique<AppManager>();
    manager->profileConfigChanged(&profile);
    manager->start();
    // The worker sits in the exchange with the silent service.
    QTRY_VERIFY_WITH_TIMEOUT(silent.contacted(), CYCLE_WAIT_MS);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer leaving;
    leaving.start();
    if (destroy) {
        manager.reset();
    } else {
        manager->stop();
    }
    // Returned without waiting for the worker: one that waited would sit out the hold of the
    // worker's last record.
    const qint64 took = leaving.elapsed();
    QVERIFY2(took < 500, qPrintable(QString::number(took)));
    // The worker leaves the exchange on the stop, far sooner than its time-out would end it.
    QVERIFY2(QTest::qWaitFor([&last] { return last.reached(); }, static_cast<int>(LEAVE_MS - took)),
             qPrintable(QString::number(leaving.elapsed())));
    last.release();
    // The user-interface thread went on meanwhile.
    QTRY_VERIFY(ticks >= 5);
    if (destroy) {
        // The closing program's wait is short too.
        vezed::discovery::OrphanedRuns::waitForAll();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!manager->isWorkerRunning(), 1000);
        // Nothing it found reaches the page.
        QCOMPARE(manager->getApps()->rowCount(), 0);
    }
    QVERIFY2(leaving.elapsed() < LEAVE_MS + 1000, qPrintable(QString::number(leaving.elapsed())));
    // Given up, not a failure of the service's.
    QVERIFY(last.contains("AppManager probe of 127.0.0.1:" + std::to_string(silent.port()) + " stopped"));
    QVERIFY(!last.contains("AppManager probe of 127.0.0.1:" + std::to_string(silent.port()) + " failed"));
    answer.stop();
}

void AppManagerNetnsTest::unreachableServiceIsMarkedAndTheCycleGoesOn()
{
    vezedtest::LogCapture log(common::LogLevel::Warning);
    const auto reachable = startSimulator({.uid = "reachable"});
    // An application with a second protocol service where nothing listens ...
    const auto halfBroken = startSimulator({.uid = "half-broken", .extraServices = {{"vxprotocol", "1.0", 9}}});
    // ... and one whose only service is such.
    vezudesim::DiscoveryResponder dead("127.0.0.1", QUERY_PORT,
                                       {"dead", "ze-vezude", "vezude-sim", "5.1.2", {{9, "vxprotocol", "1.0", 0}}});
    dead.start();
    Fixture fixture;
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    QVERIFY(!log.contains("AppManager thread exception"));
    QVERIFY(log.contains("AppManager probe of 127.0.0.1:9 failed"));

    QCOMPARE(vezedtest::findByUid(apps, "reachable")->getBestCredentialsStatus(), ServiceInfo::CS_NOT_REQUIRED);
    const auto half = vezedtest::findByUid(apps, "half-broken");
    QVERIFY(half);
    QCOMPARE(half->getRawServiceInfos().size(), 2);
    QCOMPARE(half->getRawServiceInfos().at(1)->getCredentialsStatus(), ServiceInfo::CS_UNREACHABLE);
    QCOMPARE(half->getBestService(), half->getRawServiceInfos().at(0).data());
    QCOMPARE(half->getBestCredentialsStatus(), ServiceInfo::CS_NOT_REQUIRED);
    const auto deadApp = vezedtest::findByUid(apps, "dead");
    QVERIFY(deadApp);
    QCOMPARE(deadApp->getBestCredentialsStatus(), ServiceInfo::CS_UNREACHABLE);
    QTRY_COMPARE(fixture.manager.getApps()->rowCount(), 3);
    dead.stop();
}

void AppManagerNetnsTest::leavingWhileADescriptorTricklesKeepsTheWindowAlive_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("page closed: stop") << false;
    QTest::newRow("program closed: its end waits for the worker") << true;
}

void AppManagerNetnsTest::leavingWhileADescriptorTricklesKeepsTheWindowAlive()
{
    QFETCH(bool, destroy);
    vezedtest::LogCapture log(common::LogLevel::Debug);
    vezudesim::UpdateFaults faults;
    faults.trickleEvery = std::chrono::milliseconds(1000);
    vezudesim::UpdateServer trickling(VEZED_UPDATE_TREE, "127.0.0.1", 0, faults);
    trickling.start();
    const auto simulator =
        startSimulator({.uid = "trickled", .projectUrls = trickling.url("/projects/demo-5.1.2.xml")});

    vezed::profiles::ProfileConfig profile;
    vezedtest::fillProfile(profile, "op", "secret", QString::number(QUERY_PORT), "2306");
    // Long enough that neither the stall check nor the download's own limits end the trickle
    // before the page is left.
    profile.setVxServerCommunicationTimeout(10000);
    auto manager = std::make_unique<AppManager>();
    manager->profileConfigChanged(&profile);
    manager->start();
    QTRY_VERIFY_WITH_TIMEOUT(trickling.responses() >= 1, CYCLE_WAIT_MS);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer leaving;
    leaving.start();
    if (destroy) {
        manager.reset();
    } else {
        manager->stop();
    }
    if (destroy) {
        // The manager goes at once; the closing program waits for the worker, which gives the
        // download up within a second, far sooner than the exchange time-out would end it.
        QVERIFY2(leaving.elapsed() < 1000, qPrintable(QString::number(leaving.elapsed())));
        vezed::discovery::OrphanedRuns::waitForAll();
        QVERIFY2(leaving.elapsed() < 3000, qPrintable(QString::number(leaving.elapsed())));
        QVERIFY(log.contains("AppManager::thread() finished"));
        return;
    }
    QVERIFY2(leaving.elapsed() < 1000, qPrintable(QString::number(leaving.elapsed())));
    // The GUI thread is free at once: its timer ticks while the worker gives up.
    QTRY_VERIFY(ticks >= 5);
    // The download under way gives up on the stop, and the worker ends without publishing.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("AppManager::thread() finished"), 5000);
    if (manager) {
        QVERIFY(!manager->isWorkerRunning());
        QCOMPARE(manager->getApps()->rowCount(), 0);
    }
}

void AppManagerNetnsTest::cycleBoundsCutWithOneWarning()
{
    vezedtest::LogCapture log(common::LogLevel::Warning);
    std::vector<std::unique_ptr<vezudesim::Simulator>> simulators;
    for (const char *uid : {"b1", "b2", "b3"}) {
        simulators.push_back(
            startSimulator({.uid = uid,
                            .projectUrls = m_descriptorUrl + "|" + m_descriptorUrl + "|" + m_descriptorUrl,
                            .extraServices = {{"opcua", "1.0", 4840}, {"mqtt", "3.1", 1883}}}));
    }
    Fixture fixture;
    vezed::discovery::CycleLimits limits;
    limits.applications = 2;
    limits.servicesPerApplication = 2;
    limits.descriptorsPerService = 1;
    limits.downloadThreads = 2;
    fixture.manager.setCycleLimits(limits);
    const auto apps = fixture.firstCycle();
    QVERIFY(apps);
    QCOMPARE(apps->size(), 2);
    for (const auto &app : *apps) {
        QCOMPARE(app->getRawServiceInfos().size(), 2);
        QCOMPARE(projectsOf(*vxService(app)), (QStringList{"demo 5.1.1", "demo 5.1.2"}));
    }
    QTRY_VERIFY_WITH_TIMEOUT(fixture.published.count() >= 2, CYCLE_WAIT_MS);
    fixture.manager.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.manager.isWorkerRunning(), CYCLE_WAIT_MS);
    // One record per cycle, naming what each bound cut; a stopped cycle may have logged
    // without publishing.
    const auto published = static_cast<std::size_t>(fixture.published.count());
    const std::size_t warnings = count(log, "AppManager: cycle bounds reached, left out 1 applications, 2 services "
                                            "and 4 project descriptor addresses");
    QVERIFY2(warnings >= published && warnings <= published + 1, qPrintable(QString::number(warnings)));
    QCOMPARE(count(log, "cycle bounds reached"), warnings);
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
