/*
 * Checks vezed::msgHandler through LogCapture. Each Qt severity must map to a log level, and each
 * line must read "QT: file:line(function): message". A message without context must still format,
 * and a message below the capture's threshold must produce nothing.
 */
#include "vezed/app/MessageHandler.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QMessageLogContext>
#include <QMessageLogger>
#include <QString>

#include <vector>

namespace vezedtest {

using common::LogLevel;

struct QtMessageCase {
    QtMsgType type;
    LogLevel level;
};

TEST(MessageHandler, QtSeveritiesMapToLogLevels)
{
    const std::vector<QtMessageCase> cases = {
        {QtDebugMsg, LogLevel::Debug},    {QtWarningMsg, LogLevel::Warning}, {QtCriticalMsg, LogLevel::Error},
        {QtFatalMsg, LogLevel::Critical}, {QtInfoMsg, LogLevel::Info},
    };
    for (const QtMessageCase &c : cases) {
        LogCapture capture;
        // Called directly, not installed, so only this one call reaches the capture.
        vezed::msgHandler(c.type, QMessageLogContext("page.qml", 12, "void f()", "qml"), QStringLiteral("hello"));
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, c.level);
        EXPECT_EQ(LogCapture::textOf(records[0].line), "QT: page.qml:12(void f()): hello");
    }
}

TEST(MessageHandler, WarningWithoutContextHasEmptyFileZeroLineEmptyFunction)
{
    LogCapture capture;
    const QtMessageHandler previous = qInstallMessageHandler(vezed::msgHandler);
    QMessageLogger(nullptr, 0, nullptr).warning("disk %s is full", "C:");
    vezed::msgHandler(QtWarningMsg, QMessageLogContext(), QString::fromUtf8("\xc3\xa9t\xc3\xa9 %s"));
    qInstallMessageHandler(previous);

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, LogLevel::Warning);
    EXPECT_EQ(LogCapture::textOf(records[0].line), "QT: :0(): disk C: is full");
    // The message is data, never a format: a "%s" in it must come through as it is.
    EXPECT_TRUE(LogCapture::textOf(records[1].line).ends_with(" %s"));
}

TEST(MessageHandler, BelowThresholdNothingIsFormatted)
{
    // A capture at Info puts Debug below the threshold.
    LogCapture capture(LogLevel::Info);
    vezed::msgHandler(QtDebugMsg, QMessageLogContext(), QStringLiteral("chatter"));
    EXPECT_TRUE(capture.records().empty());
}

} // namespace vezedtest
