// The connection worker with 10,000 registered variables against the simulator:
//  - one get cycle (collect, exchange, convert, hand over) against a bare exchange of the
//    same request and answer bytes with the same server;
//  - the client's own CPU time per cycle against the 1000 ms interval of a default profile;
//  - the GUI-thread time to apply 10,000 received values to QML Variable elements against a
//    budget of 4 ms; with a binding on every element the engine's own work exceeds that
//    budget, so there the store's path is measured against setting the values directly;
//  - the process's private memory after 1000 cycles against after 100.
// VEZED_BENCH_SMOKE=1 shrinks the counts so the run only proves it works.
#include "Simulator.h"

#include "vezed/app/VeZedPlugin.h"
#include "vezed/connection/Connection.h"
#include "vezed/connection/Storage.h"
#include "vezed/connection/Variable.h"

#include "common/Log.h"
#include "common/helpers/Process.h"
#include "common/network/TcpClient.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Transmission.h"

#include "support/RatioReporter.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

bool smokeRun()
{
    const char *smoke = std::getenv("VEZED_BENCH_SMOKE");
    return smoke != nullptr && std::string(smoke) == "1";
}

int variableCount()
{
    return smokeRun() ? 500 : 10000;
}

QString variableName(int i)
{
    return QStringLiteral("Plant.Area%1.Sensor%2").arg(i / 100, 3, 10, QChar('0')).arg(i % 100, 2, 10, QChar('0'));
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

vezudesim::SimConfig plantConfig()
{
    std::string json = R"({"demo": false, "port": 0, "variables": [)";
    for (int i = 0; i < variableCount(); ++i) {
        json += (i == 0 ? "" : ",");
        json += R"({"name": ")" + variableName(i).toStdString() + R"(", "type": "T_INT", "default": ")" +
                std::to_string(1000 + i) + R"("})";
    }
    json += "]}";
    return vezudesim::parseSimConfig(json);
}

// Elements as a page declares them: plain, or each with a binding that shows its value.
class Page {
public:
    // Made on first use and destroyed by releaseAll() while the application object lives.
    static Page &instance()
    {
        if (!s_plain) {
            s_plain = std::make_unique<Page>(false);
        }
        return *s_plain;
    }
    static Page &boundInstance()
    {
        if (!s_bound) {
            s_bound = std::make_unique<Page>(true);
        }
        return *s_bound;
    }
    static void releaseAll()
    {
        s_plain.reset();
        s_bound.reset();
    }

    explicit Page(bool bound)
    {
        QQmlComponent component(&engine);
        component.setData(QByteArray(R"(
            import QtQml
            import QtQml.Models
            import VeZED
            Instantiator {
                model: 0
                delegate: )") +
                              (bound ? "Variable { property var shown: value }" : "Variable {}") + "}",
                          QUrl("qrc:/bench-page.qml"));
        instantiator.reset(component.create());
        if (!instantiator) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return;
        }
        instantiator->setProperty("model", variableCount());
        for (int i = 0; i < variableCount(); ++i) {
            QObject *object = nullptr;
            QMetaObject::invokeMethod(instantiator.get(), "objectAt", Q_RETURN_ARG(QObject *, object), Q_ARG(int, i));
            auto *variable = qobject_cast<vezed::Variable *>(object);
            variable->setName(variableName(i));
            storage.addVariable(variable);
            elements.push_back(variable);
        }
    }

    bool ready() const { return static_cast<int>(elements.size()) == variableCount(); }

    QQmlEngine engine;
    vezed::Storage storage;
    std::unique_ptr<QObject> instantiator;
    std::vector<vezed::Variable *> elements;

private:
    static inline std::unique_ptr<Page> s_plain;
    static inline std::unique_ptr<Page> s_bound;
};

// One simulator and one described connection for the whole run.
struct Plant {
    Plant() : simulator(plantConfig())
    {
        simulator.start();
        // No application name: discovery stays off.
        vezed::ConnectionSettings settings;
        settings.portNumber = QString::number(simulator.port());
        settings.communicationTimeoutMs = 5000;
        settings.describeAndGetAllVariables = false;
        connection = std::make_unique<vezed::Connection>(settings);
        // The names as the store announces them: the elements' own strings.
        for (const vezed::Variable *element : Page::instance().elements) {
            connection->addedVariable(element->getName());
        }
        // Wired as the application wires it: the worker hands values straight to the store.
        QObject::connect(connection.get(), &vezed::Connection::variableReceived, &Page::instance().storage,
                         &vezed::Storage::onReceivedVariable, Qt::DirectConnection);
        connection->handleDescribeCmd(query, response);
    }

    void getCycle()
    {
        query.clear();
        connection->handleGetCmd(query, response);
    }

    // The GUI thread's part, outside the measured time of a cycle.
    static void applyOnGuiThread() { QCoreApplication::sendPostedEvents(&Page::instance().storage); }

    vezudesim::Simulator simulator;
    std::unique_ptr<vezed::Connection> connection;
    vezed::Connection::Commands query;
    vezed::Connection::Commands response;
};

std::unique_ptr<Plant> g_plant;

Plant &plant()
{
    if (!g_plant) {
        g_plant = std::make_unique<Plant>();
    }
    return *g_plant;
}

void BM_ConnectionGetCycle(benchmark::State &state)
{
    Plant &p = plant();
    for (auto _ : state) {
        p.getCycle();
        state.PauseTiming();
        Plant::applyOnGuiThread();
        state.ResumeTiming();
    }
    if (!Page::instance().elements.front()->getValue().isValid()) {
        state.SkipWithError("no values received");
    }
}

// The same request and answer bytes with no registry, conversion or hand-over around them.
void BM_BareGetExchange(benchmark::State &state)
{
    Plant &p = plant();
    p.getCycle();
    Plant::applyOnGuiThread();
    const std::string request = vxprotocol::Message(p.query).rawMessage();
    const std::string port = std::to_string(p.simulator.port());
    const std::vector<std::uint8_t> zeroMac(6, 0);
    vxprotocol::Frame frame;
    for (auto _ : state) {
        common::network::TcpClient tcp("127.0.0.1", port, 5000);
        frame.reset(request, zeroMac, false);
        vxprotocol::transmit(tcp, frame, false);
        benchmark::DoNotOptimize(frame.getMessageView().size());
    }
}

void BM_ClientCpuPerGetCycle(benchmark::State &state)
{
    Plant &p = plant();
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        p.getCycle();
        state.SetIterationTime(threadCpuSeconds() - before);
        Plant::applyOnGuiThread();
    }
}

void BM_CommunicationInterval(benchmark::State &state)
{
    for (auto _ : state) {
        state.SetIterationTime(1.0);
    }
}

// The worker hands a cycle's values to the store, then the GUI thread applies them; only
// the GUI thread's CPU time counts.
void applyReceivedValues(benchmark::State &state, Page &page)
{
    if (!page.ready()) {
        state.SkipWithError("page not created");
        return;
    }
    std::vector<QString> names;
    for (int i = 0; i < variableCount(); ++i) {
        names.push_back(variableName(i));
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::thread worker([&] {
            for (int i = 0; i < variableCount(); ++i) {
                page.storage.onReceivedVariable(names[static_cast<std::size_t>(i)], QVariant(round + i));
            }
        });
        worker.join();
        const double before = threadCpuSeconds();
        QCoreApplication::sendPostedEvents(&page.storage);
        state.SetIterationTime(threadCpuSeconds() - before);
    }
    if (page.elements.back()->getValue().toInt() != round + variableCount() - 1) {
        state.SkipWithError("values were not applied");
    }
}

void BM_ApplyReceivedValues(benchmark::State &state)
{
    applyReceivedValues(state, Page::instance());
}

void BM_ApplyReceivedValuesBound(benchmark::State &state)
{
    applyReceivedValues(state, Page::boundInstance());
}

// What the elements' own reactions cost: the same values set directly on the GUI thread.
void BM_SetValuesDirectlyBound(benchmark::State &state)
{
    Page &page = Page::boundInstance();
    int round = 1000000;
    for (auto _ : state) {
        ++round;
        const double before = threadCpuSeconds();
        for (int i = 0; i < variableCount(); ++i) {
            page.elements[static_cast<std::size_t>(i)]->setValue(QVariant(round + i), false);
        }
        state.SetIterationTime(threadCpuSeconds() - before);
    }
}

void BM_GuiBudget4ms(benchmark::State &state)
{
    for (auto _ : state) {
        state.SetIterationTime(0.004);
    }
}

// Private bytes after `first` cycles and after `total`, as a ratio.
double memoryGrowth(int first, int total)
{
    Plant &p = plant();
    for (int i = 0; i < first; ++i) {
        p.getCycle();
        Plant::applyOnGuiThread();
    }
    const double early = static_cast<double>(common::helpers::getCurrentProcessVirtualMemorySize());
    for (int i = first; i < total; ++i) {
        p.getCycle();
        Plant::applyOnGuiThread();
    }
    const double late = static_cast<double>(common::helpers::getCurrentProcessVirtualMemorySize());
    return late / early;
}

// The exchange's other side is the simulator's thread: wall time.
BENCHMARK(BM_ConnectionGetCycle)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGetExchange)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientCpuPerGetCycle)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommunicationInterval)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyReceivedValues)->UseManualTime()->Unit(benchmark::kMillisecond);
// The engine compiles and caches the bindings' code on first use, within the warm-up
// repetition: the two sides compare the steady state.
BENCHMARK(BM_ApplyReceivedValuesBound)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetValuesDirectlyBound)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiBudget4ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication application(argc, argv);
    common::Log::setSink(common::LogSink::None);
    common::Log::setThreshold(common::LogLevel::Critical);
    vezed::VeZedPlugin::regTypes("VeZED", false);

    const int status =
        vezedbench::runRatioBenchmarks(argc, argv,
                                       {{"BM_ConnectionGetCycle", "BM_BareGetExchange", 2.0},
                                        {"BM_ClientCpuPerGetCycle", "BM_CommunicationInterval", 0.10},
                                        {"BM_ApplyReceivedValues", "BM_GuiBudget4ms", 1.0},
                                        {"BM_ApplyReceivedValuesBound", "BM_SetValuesDirectlyBound", 1.5}});

    const int first = smokeRun() ? 10 : 100;
    const int total = smokeRun() ? 50 : 1000;
    const double growth = memoryGrowth(first, total);
    const bool flat = growth <= 1.05;
    // Everything Qt-made goes while the application object still exists.
    g_plant.reset();
    Page::releaseAll();
    std::printf("RATIO private memory after %d cycles / after %d cycles = %.3f (limit 1.05) %s\n", total, first, growth,
                flat ? "ok" : "OVER");
    return status != 0 || (!flat && !smokeRun()) ? 1 : 0;
}
