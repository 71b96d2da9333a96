#pragma once

#include <QString>

namespace vezed {

// A QML string literal, quotes included, that reads back as exactly `value`: quotes,
// backslashes, line ends and other control characters are escaped.
QString toQmlStringLiteral(const QString &value);

// Writes a settings document (UTF-8, text mode) over the file at `path`, making an existing
// file writable first. Failures give the Warning records "set file <path> permissions failed"
// or "can not write config file: <path>" and false; a short write counts as a failure.
bool writeQmlSettingsFile(const QString &path, const QString &document);

} // namespace vezed
