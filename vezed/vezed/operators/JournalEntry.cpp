/*
 * Builds journal rows whose time text is made once, at construction, from the milliseconds given.
 */
#include "vezed/operators/JournalEntry.h"

#include <QDateTime>

#include <cstdlib>
#include <utility>

namespace vezed {

JournalEntry::JournalEntry(qint64 timeMs, QString kind, QString operatorName, QString text)
    : m_timeMs(timeMs), m_time(formatLocalJournalTime(timeMs)), m_kind(std::move(kind)),
      m_operatorName(std::move(operatorName)), m_text(std::move(text))
{
}

QString formatLocalJournalTime(qint64 timeMs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs);
    // offsetFromUtc is in seconds; a zone at UTC-03:30 gives -210 minutes, written as "-03:30"
    // from its magnitude 210 (3 hours, 30 minutes).
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    return QStringLiteral("%1 %2%3:%4")
        .arg(local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

} // namespace vezed
