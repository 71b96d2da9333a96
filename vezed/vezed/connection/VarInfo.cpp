/*
 * Turns a value into the text a write is sent with, casting doubles to 64-bit integers only after
 * range checks. It also joins a capped number of names into one log line.
 */
#include "vezed/connection/VarInfo.h"

#include <QMetaType>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vezed {

namespace {

// 2^63 and 2^64 are exact doubles; casting a double outside the target range is undefined,
// so the limits are checked before every cast.
constexpr double TWO_POW_63 = 9223372036854775808.0;
constexpr double TWO_POW_64 = 18446744073709551616.0;

QVariant doubleAsInteger(double number)
{
    // NaN compares false with every limit, so it must be caught before them.
    if (std::isnan(number)) {
        return QVariant::fromValue<qint64>(0);
    }
    // Values in [2^63, 2^64) fit only the unsigned type, e.g. 1e19 becomes quint64
    // 10000000000000000000.
    if (number >= TWO_POW_63) {
        if (number >= TWO_POW_64) {
            return QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max());
        }
        return QVariant::fromValue<quint64>(static_cast<quint64>(number));
    }
    // Exactly -2^63 is still representable and passes on to the cast.
    if (number < -TWO_POW_63) {
        return QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min());
    }
    // The cast truncates toward zero: -3.7 becomes -3.
    return QVariant::fromValue<qint64>(static_cast<qint64>(number));
}

} // namespace

QByteArray pendingValueText(const QVariant &value)
{
    // Only Double is rounded; an int or string variant keeps its own toString() text.
    if (value.typeId() == QMetaType::Double) {
        return doubleAsInteger(value.toDouble()).toString().toUtf8();
    }
    return value.toString().toUtf8();
}

std::string namesForLog(const std::vector<QString> &names)
{
    // At most 20 names are listed: with 25, the line ends "and 5 more".
    constexpr std::size_t NAMED = 20;
    std::string text;
    const std::size_t shown = std::min(names.size(), NAMED);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += names[i].toStdString();
    }
    if (names.size() > shown) {
        text += " and " + std::to_string(names.size() - shown) + " more";
    }
    return text;
}

} // namespace vezed
