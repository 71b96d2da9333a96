#pragma once

#include "common/LogLevel.h"

#include <QtGlobal>

class QMessageLogContext;
class QString;

namespace vezed {

// Routes Qt's own diagnostics into the program log.
void msgHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

common::LogLevel logLevelForQtMessage(QtMsgType type);

} // namespace vezed
