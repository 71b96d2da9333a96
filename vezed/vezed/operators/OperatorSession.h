#pragma once

#include "vezed/operators/IdleLock.h"
#include "vezed/operators/OperatorJournal.h"
#include "vezed/operators/OperatorRole.h"
#include "vezed/operators/OperatorRoster.h"
#include "vezed/operators/PinLockout.h"
#include "vezed/support/OperatorAction.h"
#include "vezed/support/ThreadHandOver.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace vezed {

// Who is at the panel and what they may do: the panel's one operators' session.
//
// Without an operators' document the panel is as it always was: nobody unlocks, the role is
// Engineer, nothing is refused and nothing is journaled. With one, the panel starts locked as
// Viewer (a document that cannot be used keeps it so: nobody can unlock). unlock() checks the
// PIN on a worker, the hash being slow on purpose, and answers with unlockFinished; five wrong
// PINs in a row refuse tries for a while (PinLockout), also over a restart (PinLockoutFile),
// and no answer says more than right or wrong. An unattended panel goes back to Viewer: after
// the idle time lockCountdown counts the last IdleLock::COUNTDOWN_MS down, and a touch
// dismisses it. Touches are the input events of the window the session filters
// (installEventFilter on the main view), so a page need do nothing; touched() is there for
// input that does not pass the window. Unlocks, locks, failed PINs and lock-outs are
// journaled; an unlock takes effect once its record is on the disk or could not be written.
//
// mayAct() is the one place a role is compared: every C++ entry of an OperatorAction asks
// refusal(), which also logs the refusal and announces it.
class OperatorSession : public QObject {
    Q_OBJECT

public:
    enum class UnlockResult { Accepted, WrongPin, LockedOut, Unavailable };
    Q_ENUM(UnlockResult)

    // Milliseconds: the wall clock (the lock-out is kept over a restart) and a steady one (the
    // idle time does not jump with the wall clock). Tests give their own.
    using Clock = std::function<std::int64_t()>;

    explicit OperatorSession(QObject *parent = nullptr);
    ~OperatorSession() override;

    void setClocks(Clock wall, Clock steady);
    // Reads the operators' document at `operatorsPath`. With operators, or with a document
    // that cannot be used, the panel locks and the journal starts in `journalFolder`.
    void load(const QString &operatorsPath, const QString &journalFolder);
    // 0: the panel never locks by itself.
    void setIdleMinutes(uint minutes);
    // The journal's retention; given before load() it is the one the journal starts with.
    void setJournalLimits(vxrecords::JournalLimits limits);
    // false: while the journal cannot be written, operators' writes are refused, as nobody
    // could tell afterwards who made them.
    void setWritesOnJournalFailure(bool writesGoOn) { m_writesOnJournalFailure = writesGoOn; }

    bool operatorsExist() const { return m_present; }
    // Why the operators' document cannot be used, with its path and the way out; empty when it
    // can.
    QString problem() const { return m_problem; }
    QStringList operatorNames() const;
    bool locked() const { return m_present && m_operatorName.isEmpty(); }
    QString operatorName() const { return m_operatorName; }
    OperatorRole role() const { return m_role; }
    // Whole seconds until the idle lock while it counts down, else 0.
    int lockCountdown() const { return m_lockCountdown; }

    // One PIN is checked at a time: another given while one is checked is not looked at.
    void unlock(const QString &name, const QString &pin);
    // The Lock button.
    void lock();
    void touched();
    // Looks at the idle time now: the session's timer calls it, and tests after moving their
    // clock.
    void updateIdle();

    // The role an action needs; a write needs its element's.
    static OperatorRole neededRole(OperatorAction action);
    bool mayAct(OperatorAction action, std::optional<OperatorRole> writeRole = std::nullopt) const;
    // Empty when mayAct(); otherwise why not, for the operator, after an Info record and
    // refused(). `writeRole` as the number of an OperatorRole; one out of range needs Engineer.
    QString refusal(OperatorAction action, int writeRole = -1);

    OperatorJournal &journal() { return m_journal; }

    // Who is at the panel, for the record of a write made now (empty while locked); nothing
    // without operators, where writes are not journaled.
    std::optional<QString> operatorWritingNow() const
    {
        return m_present ? std::optional<QString>(m_operatorName) : std::nullopt;
    }
    // Journals an operator's write, with what became of it; nothing without operators.
    void journalWrite(const OperatorWriteRecord &record);
    // Journals `kind` by the operator at the panel, then runs `then` once the record is on the
    // disk or could not be written; without operators runs `then` at once and keeps nothing.
    void journalAction(const QString &kind, const QList<QPair<QString, QString>> &fields, std::function<void()> then);

    const OperatorRoster &roster() const { return m_roster; }
    // Answers saveRoster(): empty when the roster was saved and taken, else why not.
    using RosterSaved = std::function<void(const QString &problem)>;
    // Saves `roster` as the operators' document on a worker, with `pin` hashed first as the PIN
    // of `pinOf` when that is not empty, then takes it and journals `kind` with `fields`. The
    // operator at the panel keeps it with the role the roster now gives, and it locks when
    // that operator is gone; the first operator made keeps the panel unlocked, being the one
    // at it; no operators left removes the document, back to a panel without operators. One
    // save at a time: another asked for meanwhile is refused.
    void saveRoster(OperatorRoster roster, const QString &pinOf, const QString &pin, const QString &kind,
                    std::vector<vxrecords::JournalField> fields, RosterSaved saved);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The operator, the role, `locked` or the operators themselves changed.
    void changed();
    void lockCountdownChanged(int seconds);
    // `seconds`: how long tries are refused, with LockedOut.
    void unlockFinished(vezed::OperatorSession::UnlockResult result, int seconds);
    void refused(const QString &reason);

protected:
    void customEvent(QEvent *event) override;

private:
    void finishCheck(const QString &name, bool right, std::int64_t triedAtMs);
    void finishRosterSave(bool saved, OperatorRoster roster, const QString &kind,
                          std::vector<vxrecords::JournalField> fields, const RosterSaved &answer);
    void takeRoster(OperatorRoster roster);
    void takeUnlock(const QString &name, OperatorRole role);
    void lockFor(const char *reason);
    void setLockCountdown(int seconds);
    void startIdleTimer(std::int64_t inMs);
    // A lock-out never lasts beyond the longest from now, whatever the wall clock did.
    void boundLockout(std::int64_t nowMs);

    Clock m_wallClock;
    Clock m_steadyClock;
    bool m_present = false;
    QString m_problem;
    OperatorRoster m_roster;
    QString m_operatorsPath;
    QString m_journalFolder;
    vxrecords::JournalLimits m_journalLimits;
    bool m_writesOnJournalFailure = true;
    bool m_savingRoster = false;
    QString m_lockoutPath;
    QString m_operatorName;
    OperatorRole m_role = OperatorRole::Engineer;
    PinLockout m_lockout;
    bool m_checking = false;
    IdleLock m_idle;
    int m_lockCountdown = 0;
    QTimer m_idleTimer;
    OperatorJournal m_journal;
    // Last: goes first, so no PIN check answers a session being destroyed.
    ThreadCallHandOver m_handedOver;
};

} // namespace vezed
