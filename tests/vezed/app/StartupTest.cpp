/*
 * Drives vezed::runStartup, the step between main and the application, with a built argv, a test
 * application function and string streams for output and errors. The start helper wraps that
 * function so each run records how often the application was started, the exit code and what went
 * to each stream. The tests cover switches answered without starting the application, rejected
 * switches, environment variables set before the start, file modes of what the application
 * creates, and exceptions escaping it.
 */
#include "vezed/app/Startup.h"

#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/stat.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vezedtest {

namespace {

// argv as main() receives it, with storage that outlives the call.
class CommandLine {
public:
    // Puts "vezed" first as argv[0] and ends argv with a null pointer, as main receives them;
    // {"--help"} gives argc 2. The pointers stay valid because m_args is not changed after this.
    explicit CommandLine(std::vector<std::string> args) : m_args(std::move(args))
    {
        m_args.insert(m_args.begin(), "vezed");
        for (std::string &arg : m_args) {
            m_argv.push_back(arg.data());
        }
        m_argv.push_back(nullptr);
    }
    // argv points into this object's own strings: a copy would point into the original.
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    int argc() const { return static_cast<int>(m_args.size()); }
    char **argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_args;
    std::vector<char *> m_argv;
};

// What one run left: the exit code, the number of application starts and the text written to each
// stream.
struct StartupRun {
    int exitCode = -1;
    int applicationRuns = 0;
    std::string out;
    std::string err;
};

// CommandLine is taken by value but cannot be copied, so callers pass a temporary that is built in
// place. Without an application function, the wrapped one returns 0.
StartupRun start(CommandLine commandLine, const vezed::ApplicationRunner &application = {})
{
    StartupRun run;
    std::ostringstream out;
    std::ostringstream err;
    run.exitCode = vezed::runStartup(
        commandLine.argc(), commandLine.argv(),
        [&](int argc, char **argv) {
            ++run.applicationRuns;
            return application ? application(argc, argv) : 0;
        },
        out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace

struct AnsweredSwitchCase {
    std::vector<std::string> args;
    bool expectHelp;
};

TEST(Startup, HelpAndVersionAreAnsweredWithoutStartingTheApplication)
{
    // --help wins over --version in either order, and an undeclared switch does not stop --version
    // from being answered.
    const std::vector<AnsweredSwitchCase> cases = {
        {{"--help"}, true},
        {{"--version"}, false},
        {{"--version", "--help"}, true},
        {{"--leave-console-attached", "--help"}, true},
        {{"--unknown", "--version"}, false},
    };
    for (const AnsweredSwitchCase &c : cases) {
        const StartupRun run = start(CommandLine(c.args));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.applicationRuns, 0);
        EXPECT_EQ(run.err, "");
        if (c.expectHelp) {
            EXPECT_TRUE(run.out.starts_with("Allowed options:\n")) << run.out;
            for (const char *name : {"--help", "--leave-console-attached", "--version", "--enable-virtual-keyboard"}) {
                EXPECT_NE(run.out.find(name), std::string::npos) << name;
            }
            EXPECT_NE(run.out.find("produce help message"), std::string::npos);
            EXPECT_TRUE(run.out.ends_with("\n\n")) << "description followed by a line end";
        } else {
            // The version answer is a single line.
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
            // The build date is the program's own (__DATE__ where the start-up routine was
            // compiled), which an incremental build may have made on another day than this test.
            EXPECT_THAT(run.out, testing::ContainsRegex(", [A-Z][a-z][a-z] [ 1-3][0-9] [0-9]{4}, "
                                                        "<support@vezed.invalid> vezed-5.1.2.1533\n$"));
        }
    }
}

TEST(Startup, RejectedCommandLineStopsWithAMessage)
{
    // A value given to a switch that takes none stops the start with the bad-command-line exit
    // code and a message beginning with "vezed: ".
    for (const char *arg : {"--version=3", "--help=yes"}) {
        const StartupRun run = start(CommandLine({std::string(arg)}));
        EXPECT_EQ(run.exitCode, vezed::VEZED_EXIT_BAD_COMMAND_LINE) << arg;
        EXPECT_EQ(run.applicationRuns, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("vezed: ")) << run.err;
    }
}

TEST(Startup, NormalStartPreparesTheEnvironmentAndReturnsTheApplicationsResult)
{
    // Cleared first, so the run below has to set them; QT_IM_MODULE gets a value the user could
    // have chosen.
    qunsetenv("QML_DISABLE_DISK_CACHE");
    qunsetenv("QT_QUICK_CONTROLS_IGNORE_CUSTOMIZATION_WARNINGS");
    qputenv("QT_IM_MODULE", "users-own");

    StartupRun run = start(CommandLine({"--not-declared"}), [](int argc, char **argv) {
        // Undeclared switches are passed through to the application untouched.
        EXPECT_EQ(argc, 2);
        EXPECT_STREQ(argv[1], "--not-declared");
        return 7;
    });
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.applicationRuns, 1);
    EXPECT_EQ(qgetenv("QML_DISABLE_DISK_CACHE"), "1");
    EXPECT_EQ(qgetenv("QT_QUICK_CONTROLS_IGNORE_CUSTOMIZATION_WARNINGS"), "1");
    EXPECT_EQ(qgetenv("QT_IM_MODULE"), "users-own") << "left as the user's environment has it";

    // The keyboard switch overrides the user's input method module. It is cleared afterwards so
    // later tests see no leftover.
    run = start(CommandLine({"--enable-virtual-keyboard"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(qgetenv("QT_IM_MODULE"), "vxvirtualkeyboard");
    qunsetenv("QT_IM_MODULE");
}

TEST(Startup, WhatTheProgramMakesIsForOwnerAndGroupWhateverTheUmask)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // With a umask of 0, nothing narrows the requested modes, so reaching 0770 and 0660 is
    // runStartup's doing. The old umask is restored afterwards.
    const mode_t before = ::umask(0);
    // Zeroed, so a failed stat leaves mode 0 and the checks fail.
    struct stat folder {};
    struct stat file {};
    const StartupRun run = start(CommandLine({}), [&](int, char **) {
        const QString folderPath = work.filePath("profiles");
        const QString filePath = work.filePath("main.qml");
        QDir().mkpath(folderPath);
        QFile made(filePath);
        made.open(QIODevice::WriteOnly);
        made.close();
        ::stat(QFile::encodeName(folderPath).constData(), &folder);
        ::stat(QFile::encodeName(filePath).constData(), &file);
        return 0;
    });
    ::umask(before);
    EXPECT_EQ(run.exitCode, 0);
    // Masking with 07777 keeps only the permission bits: rwx for owner and group, nothing for
    // others.
    EXPECT_EQ(folder.st_mode & 07777, 0770u);
    EXPECT_EQ(file.st_mode & 07777, 0660u);
}

struct FailureCase {
    vezed::ApplicationRunner application;
    const char *reportedText;
};

TEST(Startup, EscapingExceptionGivesExitCodeOneAndADebugRecord)
{
    const std::vector<FailureCase> cases = {
        {[](int, char **) -> int { throw std::runtime_error("unable to create directory: x"); },
         "error: unable to create directory: x"},
        {[](int, char **) -> int { throw 42; }, "error: unknown error"},
    };
    // A std::exception's message follows "error: ", and anything else is reported as "unknown
    // error". Either way the exit code is 1 and exactly one Debug record is written.
    for (const FailureCase &c : cases) {
        LogCapture capture(common::LogLevel::Debug);
        const StartupRun run = start(CommandLine(std::vector<std::string>{}), c.application);
        EXPECT_EQ(run.exitCode, 1);
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, common::LogLevel::Debug);
        EXPECT_TRUE(records[0].line.ends_with(c.reportedText)) << records[0].line;
    }

    // At Info level the same failure leaves no record.
    LogCapture quiet(common::LogLevel::Info);
    EXPECT_EQ(start(CommandLine(std::vector<std::string>{}), cases[0].application).exitCode, 1);
    EXPECT_TRUE(quiet.records().empty()) << "the report is a Debug record";
}

} // namespace vezedtest
