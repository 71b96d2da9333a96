#pragma once

#include "vezed/operators/OperatorRoster.h"

#include "vxrecords/JournalRecord.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace vezed {

class OperatorSession;

// The Operators section of the application settings: the roster as the page lists it, and its
// changes. Each change is checked at once against the roster's rules and the PIN's rule (a
// non-empty answer says why not, and nothing happens); a change that passes is saved by the
// session off the GUI thread, taken and journaled, and `finished` tells the page. Only an
// Engineer, or anyone at a panel still without operators, may change anything.
class OperatorRosterEditor : public QObject {
    Q_OBJECT
    // One map a row: "name", "role" (VeZED's role numbers).
    Q_PROPERTY(QVariantList operators READ operators NOTIFY changed)
    Q_PROPERTY(bool mayEdit READ mayEdit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit OperatorRosterEditor(QObject *parent = nullptr);

    QVariantList operators() const;
    bool mayEdit() const;
    bool busy() const { return m_busy; }

    // Why `pin` typed twice as `again` cannot be a PIN; empty when it can.
    Q_INVOKABLE QString pinProblem(const QString &pin, const QString &again) const;
    Q_INVOKABLE QString add(const QString &name, int role, const QString &pin, const QString &again);
    Q_INVOKABLE QString remove(const QString &name);
    Q_INVOKABLE QString setRole(const QString &name, int role);
    Q_INVOKABLE QString resetPin(const QString &name, const QString &pin, const QString &again);

signals:
    void changed();
    void busyChanged();
    // A change that was started has been saved (`problem` empty) or not.
    void finished(const QString &problem);

private:
    // Empty when the change may start; otherwise why not.
    QString refusal();
    QString start(const OperatorRoster &roster, const std::string &problem, const QString &pinOf, const QString &pin,
                  const QString &kind, std::vector<vxrecords::JournalField> fields);

    QPointer<OperatorSession> m_session;
    bool m_busy = false;
};

} // namespace vezed
