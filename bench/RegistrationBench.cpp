// Loading a page of 10,000 Variable elements, each registering its name with the store as a
// page's elements do, against the same page of 10,000 elements that are a Variable without
// the store (a C++ element with the same name and value properties, told when its
// declaration begins and ends). Both documents are compiled once; each iteration creates the
// page and destroys it, so the difference is what the store costs. A store whose registration
// grew with the number of names already registered would show here as a ratio growing with
// the page. Every iteration meets a store that has seen none of the names.
// VEZED_BENCH_SMOKE=1 shrinks the page so the run only proves it works.
#include "vezed/app/VeZedPlugin.h"
#include "vezed/connection/Storage.h"

#include "common/Log.h"

#include "registration/PlainVariable.h"
#include "support/RatioReporter.h"

#include "StoreApplication.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool smokeRun()
{
    const char *smoke = std::getenv("VEZED_BENCH_SMOKE");
    return smoke != nullptr && std::string(smoke) == "1";
}

int elementCount()
{
    return smokeRun() ? 500 : 10000;
}

// A page holding `elementCount()` elements of the given kind, each with its own name.
QByteArray pageOf(const char *element)
{
    QByteArray page =
        "import QtQml\nimport VeZED\nimport VeZEDBench\nQtObject {\n    property list<QtObject> elements: [\n";
    for (int i = 0; i < elementCount(); ++i) {
        page += "        ";
        page += element;
        page += " { ";
        page += QStringLiteral("name: \"Plant.Area%1.Sensor%2\" }%3\n")
                    .arg(i / 100, 3, 10, QChar('0'))
                    .arg(i % 100, 2, 10, QChar('0'))
                    .arg(i + 1 < elementCount() ? QStringLiteral(",") : QString())
                    .toUtf8();
    }
    page += "    ]\n}\n";
    return page;
}

// One engine and one compiled page per kind, made on first use and released before the
// application object goes.
struct CompiledPage {
    explicit CompiledPage(const char *element) : component(&engine)
    {
        component.setData(pageOf(element), QUrl(QStringLiteral("qrc:/bench-registration.qml")));
        if (!component.isReady()) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        }
    }

    QQmlEngine engine;
    QQmlComponent component;
};

std::unique_ptr<CompiledPage> g_variables;
std::unique_ptr<CompiledPage> g_plainVariables;

void createAndDestroy(benchmark::State &state, CompiledPage &page)
{
    if (!page.component.isReady()) {
        state.SkipWithError("the page does not compile");
        return;
    }
    auto *application = static_cast<vezedtest::CoreStoreApplication *>(QCoreApplication::instance());
    for (auto _ : state) {
        // Names keep their place in a store once seen: each page meets a fresh one, or only
        // the first iteration would register new names.
        state.PauseTiming();
        application->replaceStore();
        state.ResumeTiming();
        std::unique_ptr<QObject> created(page.component.create());
        benchmark::DoNotOptimize(created.get());
    }
}

void BM_VariablePage(benchmark::State &state)
{
    if (!g_variables) {
        g_variables = std::make_unique<CompiledPage>("Variable");
    }
    createAndDestroy(state, *g_variables);
}

void BM_PlainVariablePage(benchmark::State &state)
{
    if (!g_plainVariables) {
        g_plainVariables = std::make_unique<CompiledPage>("PlainVariable");
    }
    createAndDestroy(state, *g_plainVariables);
}

BENCHMARK(BM_VariablePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVariablePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // Elements find the store through the application, as in the program.
    vezedtest::CoreStoreApplication application(argc, argv);
    common::Log::setSink(common::LogSink::None);
    common::Log::setThreshold(common::LogLevel::Critical);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    qmlRegisterType<vezedbench::PlainVariable>("VeZEDBench", 1, 0, "PlainVariable");

    const int status = vezedbench::runRatioBenchmarks(argc, argv, {{"BM_VariablePage", "BM_PlainVariablePage", 2.0}});
    g_variables.reset();
    g_plainVariables.reset();
    return status;
}
