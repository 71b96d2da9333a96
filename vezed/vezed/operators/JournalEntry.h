#pragma once

#include <QObject>
#include <QString>

namespace vezed {

// One record of the operator journal as the journal page lists it: when (local time with its
// offset, so a record read in another zone is not misread), what, who, and its fields on one line.
class JournalEntry : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 timeMs READ timeMs CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString operatorName READ operatorName CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit JournalEntry(QObject *parent = nullptr) : QObject(parent) {}
    JournalEntry(qint64 timeMs, QString kind, QString operatorName, QString text);

    qint64 timeMs() const { return m_timeMs; }
    QString time() const { return m_time; }
    QString kind() const { return m_kind; }
    QString operatorName() const { return m_operatorName; }
    QString text() const { return m_text; }

private:
    qint64 m_timeMs = 0;
    QString m_time;
    QString m_kind;
    QString m_operatorName;
    QString m_text;
};

// "2026-12-14 14:50:12 +01:00": the local time of `timeMs` with the offset it had then.
QString formatLocalJournalTime(qint64 timeMs);

} // namespace vezed
