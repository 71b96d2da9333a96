/*
 * Maps each Qt message type to a program log level and writes Qt's diagnostics to the program log.
 */
#include "vezed/app/MessageHandler.h"

#include "common/Log.h"

#include <QMessageLogContext>
#include <QString>

namespace vezed {

common::LogLevel logLevelForQtMessage(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return common::LogLevel::Debug;
    case QtWarningMsg:
        return common::LogLevel::Warning;
    case QtCriticalMsg:
        return common::LogLevel::Error;
    case QtFatalMsg:
        return common::LogLevel::Critical;
    case QtInfoMsg:
        return common::LogLevel::Info;
    }
    // A type outside the known ones gets TraceHi.
    return common::LogLevel::TraceHi;
}

void msgHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const common::LogLevel level = logLevelForQtMessage(type);
    // Below the log threshold the message is dropped before its text is converted.
    if (level < common::Log::getThreshold()) {
        return;
    }
    const QByteArray text = message.toLocal8Bit();
    // The context's file and function may be null; they print as empty.
    common::Log(level).log("QT: %s:%d(%s): %s", context.file != nullptr ? context.file : "", context.line,
                           context.function != nullptr ? context.function : "", text.constData());
}

} // namespace vezed
