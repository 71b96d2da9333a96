#pragma once

#include <QString>

namespace vezed {

// A QML string literal, quotes included, that reads back as exactly `value`: quotes,
// backslashes, line ends and other control characters are escaped.
QString toQmlStringLiteral(const QString &value);

} // namespace vezed
