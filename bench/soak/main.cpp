// vezed-soak: the client's connection worker and store against the simulator's protocol
// service on 127.0.0.1 for a bounded number of cycles, with faults in turn and operator writes
// throughout. Prints what it measured and the checks; exits 1 when one fails, 2 on bad
// arguments.
#include "SoakOptions.h"
#include "SoakReport.h"
#include "SoakRun.h"

#include "StoreApplication.h"

#include "common/Log.h"

#include <QLoggingCategory>

#include <iostream>

int main(int argc, char **argv)
{
    vezedsoak::SoakOptions options;
    if (const auto exitCode = vezedsoak::parseSoakOptions(argc, argv, options)) {
        return *exitCode;
    }
    // Quiet from the start: the run counts the Warnings and keeps the first few.
    common::Log::setThreshold(common::LogLevel::Warning);
    common::Log::setSink(common::LogSink::None);
    QLoggingCategory::setFilterRules("default.debug=false");
    // The main thread provides the elements the store they register with, as the program does;
    // the rest of the program is not needed to keep values in step.
    vezedtest::CoreStoreApplication application(argc, argv);
    vezedsoak::SoakFigures figures;
    {
        vezedsoak::SoakRun run(options, *application.getStorage());
        figures = run.run();
    }
    return vezedsoak::reportSoak(options, figures, std::cout);
}
