/*
 * Holds who is at the panel and what they may do, from the roster the operators' document gave.
 * unlock() checks a PIN on a pool thread, which also saves the lockout state, and the result comes
 * back through m_handedOver to finishCheck(); a right PIN takes effect only once its "unlock"
 * record has been handled by the journal. saveRoster() hashes and saves on a pool thread the same
 * way, and takeRoster() then fits the session to the new roster. Idle locking uses the steady
 * clock, lockouts the wall clock. Before load(), unlock() answers Unavailable and saveRoster()
 * refuses.
 */
#include "vezed/operators/OperatorSession.h"

#include "vezed/operators/OperatorsFile.h"
#include "vezed/operators/PinHash.h"
#include "vezed/operators/PinLockoutFile.h"

#include "common/Log.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <utility>

namespace vezed {

using common::Log;
using common::LogLevel;

namespace {

std::int64_t wallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t steadyClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int wholeSecondsFrom(std::int64_t ms)
{
    // Rounds up to whole seconds, with negative times as zero: 1 ms gives 1, 1001 ms gives 2.
    return static_cast<int>((std::max<std::int64_t>(ms, 0) + 999) / 1000);
}

QString roleTitle(OperatorRole role)
{
    switch (role) {
    case OperatorRole::Viewer:
        return OperatorSession::tr("Viewer");
    case OperatorRole::Operator:
        return OperatorSession::tr("Operator");
    case OperatorRole::Engineer:
        return OperatorSession::tr("Engineer");
    }
    return OperatorSession::tr("Engineer");
}

std::string roleWord(OperatorRole role)
{
    return std::string(operatorRoleName(role));
}

// The input that counts as someone at the panel; pointer moves alone do not.
bool isTouch(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

OperatorSession::OperatorSession(QObject *parent)
    : QObject(parent), m_wallClock(wallClockMs), m_steadyClock(steadyClockMs), m_handedOver(this, runCallsInOrder(this))
{
    // Single-shot: each updateIdle() sets the next run itself.
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &OperatorSession::updateIdle);
}

OperatorSession::~OperatorSession() = default;

// Both clocks are called anew for each reading, so the clocks set here govern every later idle and
// lockout time.
void OperatorSession::setClocks(Clock wall, Clock steady)
{
    m_wallClock = std::move(wall);
    m_steadyClock = std::move(steady);
}

void OperatorSession::load(const QString &operatorsPath, const QString &journalFolder)
{
    const OperatorsFile::Loaded loaded = OperatorsFile::load(operatorsPath);
    m_operatorsPath = operatorsPath;
    m_journalFolder = journalFolder;
    // The lockout file sits in the folder of the operators' document.
    m_lockoutPath = QFileInfo(operatorsPath).dir().filePath(QLatin1String(PinLockoutFile::FILE_NAME));
    m_present = loaded.present;
    m_roster = loaded.roster;
    m_operatorName.clear();
    // Without a document nobody needs to unlock, so the role is Engineer; with one, every load
    // starts as a Viewer with no operator.
    m_role = m_present ? OperatorRole::Viewer : OperatorRole::Engineer;
    m_problem.clear();
    if (m_present) {
        const QString path = QFileInfo(operatorsPath).absoluteFilePath();
        // An unusable document keeps the Viewer role, and the problem text makes unlock() answer
        // Unavailable and the roster editor refuse changes.
        if (!loaded.problem.isEmpty()) {
            Log(LogLevel::Error) << "the operators' document " << path.toStdString()
                                 << " cannot be used, so nobody can unlock the panel: " << loaded.problem.toStdString();
            m_problem = tr("The operators' document %1 cannot be used (%2), so nobody can unlock the panel. To start "
                           "again without operators, remove the file from a shell as the panel's user.")
                            .arg(path, loaded.problem);
        }
        if (const auto kept = PinLockoutFile::load(m_lockoutPath)) {
            m_lockout.restore(kept->wrongInARow, kept->refusedUntilMs, m_wallClock());
        }
        // The journal runs only with operators; a second start() is ignored, so a later load keeps
        // the first folder and limits.
        m_journal.start(journalFolder, m_journalLimits);
    }
    emit changed();
    updateIdle();
}

void OperatorSession::setIdleMinutes(uint minutes)
{
    // In milliseconds as 64-bit: 10 minutes gives 600000.
    m_idle.setIdleMs(static_cast<std::int64_t>(minutes) * 60'000, m_steadyClock());
    updateIdle();
}

QStringList OperatorSession::operatorNames() const
{
    QStringList names;
    for (const OperatorEntry &entry : m_roster.operators()) {
        names.append(QString::fromStdString(entry.name));
    }
    return names;
}

void OperatorSession::unlock(const QString &name, const QString &pin)
{
    // Unavailable covers both a panel without operators and an unusable document.
    if (!m_present || !m_problem.isEmpty()) {
        emit unlockFinished(UnlockResult::Unavailable, 0);
        return;
    }
    // A second unlock during a check gets no answer at all.
    if (m_checking) {
        return;
    }
    const std::int64_t now = m_wallClock();
    boundLockout(now);
    // The wait is given in whole seconds, rounded up.
    if (!m_lockout.mayTry(now)) {
        emit unlockFinished(UnlockResult::LockedOut, wholeSecondsFrom(m_lockout.refusedUntilMs(now) - now));
        return;
    }
    // An unknown name is a wrong PIN like any other: the answer tells nothing more.
    const OperatorEntry *entry = m_roster.find(name.toStdString());
    // The state a wrong PIN leaves is kept by the worker before it answers, so ending the
    // panel right after a wrong PIN does not forget it.
    PinLockout ifWrong = m_lockout;
    // What a wrong PIN would leave is worked out here, on the session's thread, so the worker can
    // save it without touching m_lockout.
    ifWrong.wrong(now);
    const PinLockoutFile::State wrongState{ifWrong.wrongInARow(), ifWrong.refusedUntilMs(now)};
    // A right PIN rewrites the file only when wrong tries were counted, clearing it to an empty
    // state.
    const bool keptClear = m_lockout.wrongInARow() == 0;
    m_checking = true;
    QThreadPool::globalInstance()->start([back = m_handedOver.sender(), this, name, pin = pin.toStdString(),
                                          stored = entry != nullptr ? entry->pinHash : std::string(),
                                          lockoutPath = m_lockoutPath, wrongState, keptClear, now]() mutable {
        const bool right = pinMatches(pin, stored);
        // Clears the worker's copy of the PIN once it has been checked.
        std::fill(pin.begin(), pin.end(), '\0');
        if (!right) {
            PinLockoutFile::save(lockoutPath, wrongState);
        } else if (!keptClear) {
            PinLockoutFile::save(lockoutPath, {});
        }
        // `this` is used only on the session's thread, and only while its hand-over lives.
        back.add([this, name, right, now] { finishCheck(name, right, now); });
        // The pool's thread may outlive OpenSSL's own clean-up at the program's end, which
        // then never frees the thread's state: free it now.
        OPENSSL_thread_stop();
    });
}

void OperatorSession::finishCheck(const QString &name, bool right, std::int64_t triedAtMs)
{
    // The roster is looked up again, since it may have changed during the check: a right PIN for a
    // name removed meanwhile counts as wrong.
    const OperatorEntry *entry = right ? m_roster.find(name.toStdString()) : nullptr;
    if (entry == nullptr) {
        m_checking = false;
        // The try is counted at the time it was made; a positive answer is how long tries are now
        // refused.
        const std::int64_t lockoutMs = m_lockout.wrong(triedAtMs);
        Log(LogLevel::Notice) << "a wrong PIN for operator " << name.toStdString();
        m_journal.record(QStringLiteral("pin-failed"), name, {});
        if (lockoutMs > 0) {
            Log(LogLevel::Warning) << m_lockout.wrongInARow() << " wrong PINs in a row: tries are refused for "
                                   << lockoutMs / 1000 << " s";
            m_journal.record(QStringLiteral("pin-lockout"), name,
                             {{"seconds", std::to_string(lockoutMs / 1000)},
                              {"wrongInARow", std::to_string(m_lockout.wrongInARow())}});
            emit unlockFinished(UnlockResult::LockedOut, wholeSecondsFrom(lockoutMs));
        } else {
            emit unlockFinished(UnlockResult::WrongPin, 0);
        }
        return;
    }
    // m_checking stays set until takeUnlock(), so no other unlock starts while the unlock record
    // is written.
    m_lockout.right();
    const OperatorRole role = entry->role;
    // The unlock goes ahead whether or not the record was kept.
    m_journal.record(QStringLiteral("unlock"), name, {{"role", roleWord(role)}},
                     [this, name, role](bool) { takeUnlock(name, role); });
}

void OperatorSession::takeUnlock(const QString &name, OperatorRole role)
{
    m_checking = false;
    Log(LogLevel::Info) << "operator " << name.toStdString() << " unlocked the panel as " << roleWord(role);
    m_operatorName = name;
    m_role = role;
    // The idle time counts from the unlock.
    m_idle.touched(m_steadyClock());
    emit changed();
    updateIdle();
    emit unlockFinished(UnlockResult::Accepted, 0);
}

void OperatorSession::saveRoster(OperatorRoster roster, const QString &pinOf, const QString &pin, const QString &kind,
                                 std::vector<vxrecords::JournalField> fields, RosterSaved saved)
{
    // Set only by load(); until then there is no document to change.
    if (m_operatorsPath.isEmpty()) {
        saved(tr("The panel has not read its operators' document, so it cannot change it."));
        return;
    }
    // A second save is answered at once, before this call returns.
    if (m_savingRoster) {
        saved(tr("Another change of the operators is being saved; try again."));
        return;
    }
    // Cleared only in finishRosterSave(), on the session's thread.
    m_savingRoster = true;
    // Hashing is slow on purpose and the save is flushed: neither on this thread.
    QThreadPool::globalInstance()->start([back = m_handedOver.sender(), this, roster = std::move(roster),
                                          pinOf = pinOf.toStdString(), pin = pin.toStdString(), path = m_operatorsPath,
                                          kind, fields = std::move(fields), saved = std::move(saved)]() mutable {
        bool ok = true;
        // Only an add or a PIN reset names an operator to hash for; a name missing from the roster
        // makes the save fail.
        if (!pinOf.empty()) {
            try {
                ok = roster.setPinHash(pinOf, hashPin(pin)).empty();
            } catch (const std::exception &e) {
                Log(LogLevel::Warning) << "a PIN could not be hashed: " << e.what();
                ok = false;
            }
            std::fill(pin.begin(), pin.end(), '\0');
        }
        if (ok) {
            // An empty roster removes the document instead of saving an empty one, and a document
            // already missing counts as saved: e.g. removing the only operator.
            ok = roster.empty() ? !QFile::exists(path) || QFile::remove(path) : OperatorsFile::save(path, roster);
        }
        // `this` is used only on the session's thread, and only while its hand-over lives.
        back.add([this, ok, roster = std::move(roster), kind, fields = std::move(fields), saved = std::move(saved)] {
            finishRosterSave(ok, roster, kind, fields, saved);
        });
        OPENSSL_thread_stop();
    });
}

void OperatorSession::finishRosterSave(bool saved, OperatorRoster roster, const QString &kind,
                                       std::vector<vxrecords::JournalField> fields, const RosterSaved &answer)
{
    // On failure m_roster stays as it was.
    m_savingRoster = false;
    if (!saved) {
        const QString path = QFileInfo(m_operatorsPath).absoluteFilePath();
        Log(LogLevel::Warning) << "the operators' document " << path.toStdString() << " could not be saved";
        answer(tr("The operators' document %1 could not be saved; nothing changed.").arg(path));
        return;
    }
    // Read before takeRoster(), which can clear the operator's name when the change removes them
    // or empties the roster.
    const QString by = m_operatorName;
    Log(LogLevel::Info) << "operators changed: " << kind.toStdString();
    takeRoster(std::move(roster));
    // Recorded after takeRoster(), which starts the journal when this change made the first
    // operator; before that, the record would be answered as not kept.
    m_journal.record(kind, by, std::move(fields));
    answer(QString());
}

void OperatorSession::takeRoster(OperatorRoster roster)
{
    const bool wasPresent = m_present;
    m_roster = std::move(roster);
    // An empty roster means no operators again: role Engineer, and the journal, if started, goes
    // on running.
    if (m_roster.empty()) {
        m_present = false;
        m_operatorName.clear();
        m_role = OperatorRole::Engineer;
    } else if (!wasPresent) {
        // The first operator was made by whoever is at the panel: that Engineer keeps it.
        m_present = true;
        m_problem.clear();
        m_journal.start(m_journalFolder, m_journalLimits);
        const OperatorEntry &first = m_roster.operators().front();
        m_operatorName = QString::fromStdString(first.name);
        m_role = first.role;
        m_idle.touched(m_steadyClock());
    } else if (!locked()) {
        if (const OperatorEntry *entry = m_roster.find(m_operatorName.toStdString())) {
            m_role = entry->role;
        } else {
            lockFor("operator-removed");
        }
    }
    emit changed();
    updateIdle();
}

void OperatorSession::journalWrite(const OperatorWriteRecord &record)
{
    // Without operators writes are not journaled.
    if (!m_present) {
        return;
    }
    std::vector<vxrecords::JournalField> fields{{"variable", record.variable.toStdString()},
                                                {"value", record.value.toStdString()},
                                                {"before", record.before.toStdString()},
                                                {"outcome", record.outcome.toStdString()}};
    if (!record.reason.isEmpty()) {
        fields.push_back({"reason", record.reason.toStdString()});
    }
    m_journal.record(QStringLiteral("write"), record.operatorName, std::move(fields));
}

void OperatorSession::journalAction(const QString &kind, const QList<QPair<QString, QString>> &fields,
                                    std::function<void()> then)
{
    // Without operators `then` runs at once; otherwise it runs once the record is handled, kept or
    // not.
    if (!m_present) {
        if (then) {
            then();
        }
        return;
    }
    std::vector<vxrecords::JournalField> recordFields;
    recordFields.reserve(static_cast<std::size_t>(fields.size()));
    for (const auto &[name, value] : fields) {
        recordFields.push_back({name.toStdString(), value.toStdString()});
    }
    m_journal.record(kind, m_operatorName, std::move(recordFields), [then = std::move(then)](bool) {
        if (then) {
            then();
        }
    });
}

void OperatorSession::lock()
{
    lockFor("button");
}

void OperatorSession::lockFor(const char *reason)
{
    if (locked() || !m_present) {
        return;
    }
    // The name is taken away but kept for the lock record.
    const QString who = std::exchange(m_operatorName, QString());
    m_role = OperatorRole::Viewer;
    Log(LogLevel::Info) << "the panel is locked (" << reason << "); operator " << who.toStdString() << " left";
    updateIdle();
    emit changed();
    // Locking never waits for its record: the panel is safer locked at once.
    m_journal.record(QStringLiteral("lock"), who, {{"reason", reason}});
}

void OperatorSession::touched()
{
    if (locked() || !m_present) {
        return;
    }
    m_idle.touched(m_steadyClock());
    // The timer looks again when it runs out; only a countdown on show goes at once.
    if (m_lockCountdown > 0) {
        updateIdle();
    }
}

void OperatorSession::updateIdle()
{
    // Locked or without operators there is no countdown and no timer.
    if (locked() || !m_present) {
        m_idleTimer.stop();
        setLockCountdown(0);
        return;
    }
    const std::int64_t now = m_steadyClock();
    switch (m_idle.state(now)) {
    case IdleLock::State::Attended: {
        setLockCountdown(0);
        const std::int64_t next = m_idle.nextChangeMs(now);
        // A negative next change means none is due, so no timer runs.
        if (next < 0) {
            m_idleTimer.stop();
        } else {
            startIdleTimer(next - now);
        }
        break;
    }
    case IdleLock::State::CountingDown: {
        const int seconds = m_idle.secondsLeft(now);
        setLockCountdown(seconds);
        // Again when the whole seconds shown go down by one.
        startIdleTimer(m_idle.nextChangeMs(now) - now - static_cast<std::int64_t>(seconds - 1) * 1000);
        break;
    }
    case IdleLock::State::DueToLock:
        lockFor("idle");
        break;
    }
}

// The lower bound of 1 ms keeps the interval positive even when the change is already due.
void OperatorSession::startIdleTimer(std::int64_t inMs)
{
    // A timer holds about 24 days; a longer idle time looks again then.
    m_idleTimer.start(static_cast<int>(std::clamp<std::int64_t>(inMs, 1, std::numeric_limits<int>::max())));
}

void OperatorSession::setLockCountdown(int seconds)
{
    // The signal goes out only when the number of seconds changes.
    if (seconds != m_lockCountdown) {
        m_lockCountdown = seconds;
        emit lockCountdownChanged(seconds);
    }
}

void OperatorSession::boundLockout(std::int64_t nowMs)
{
    m_lockout.restore(m_lockout.wrongInARow(), m_lockout.refusedUntilMs(nowMs), nowMs);
}

OperatorRole OperatorSession::neededRole(OperatorAction action)
{
    switch (action) {
    case OperatorAction::Write:
        return OperatorRole::Operator;
    case OperatorAction::OpenSettings:
    case OperatorAction::SaveSettings:
    case OperatorAction::TrustKey:
    case OperatorAction::InstallProject:
    case OperatorAction::FollowMovedServer:
        return OperatorRole::Engineer;
    }
    // A value outside the enum needs the highest role.
    return OperatorRole::Engineer;
}

bool OperatorSession::mayAct(OperatorAction action, std::optional<OperatorRole> writeRole) const
{
    // For a write, a role given by the caller replaces Operator: e.g. a write that needs Engineer.
    const OperatorRole needed = action == OperatorAction::Write && writeRole ? *writeRole : neededRole(action);
    // Without operators the role is Engineer, locked it is Viewer.
    return static_cast<int>(m_role) >= static_cast<int>(needed);
}

void OperatorSession::setJournalLimits(vxrecords::JournalLimits limits)
{
    m_journalLimits = limits;
    m_journal.setLimits(limits);
}

QString OperatorSession::refusal(OperatorAction action, int writeRole)
{
    // A failing journal refuses writes before any role check, unless m_writesOnJournalFailure is
    // set; a panel without operators never refuses for this.
    if (action == OperatorAction::Write && m_present && !m_writesOnJournalFailure && m_journal.failing()) {
        Log(LogLevel::Info) << "refused to write: the operator journal cannot be written";
        // Only a record tried tells when the journal is back, and this one says what was refused.
        m_journal.record(QStringLiteral("write-refused"), m_operatorName, {{"reason", "journal-failing"}});
        const QString reason = tr("The operator journal cannot be written (%1), so writes are refused until it can.")
                                   .arg(m_journal.problem());
        emit refused(reason);
        return reason;
    }
    std::optional<OperatorRole> role;
    if (action == OperatorAction::Write && writeRole >= 0) {
        // A negative number means no role given; a number above Engineer counts as Engineer, e.g.
        // 7.
        role = writeRole <= static_cast<int>(OperatorRole::Engineer) ? static_cast<OperatorRole>(writeRole)
                                                                     : OperatorRole::Engineer;
    }
    if (mayAct(action, role)) {
        return {};
    }
    // The role named in the refusal is the one the check used.
    const OperatorRole needed = role.value_or(neededRole(action));
    Log(LogLevel::Info) << "refused to " << operatorActionName(action) << ": it needs the role " << roleWord(needed)
                        << ", and the panel is "
                        << (locked() ? std::string("locked")
                                     : m_operatorName.toStdString() + "'s, " + roleWord(m_role));
    const QString reason =
        locked() ? tr("The panel is locked: this needs an %1 to unlock it.").arg(roleTitle(needed))
                 : tr("This needs the role %1; %2 is %3.").arg(roleTitle(needed), m_operatorName, roleTitle(m_role));
    emit refused(reason);
    return reason;
}

bool OperatorSession::eventFilter(QObject *watched, QEvent *event)
{
    // The filter never consumes an event; touches only reset the idle time.
    if (isTouch(*event)) {
        touched();
    }
    return QObject::eventFilter(watched, event);
}

void OperatorSession::customEvent(QEvent *event)
{
    // Events the hand-over recognizes run its queued calls on this thread; others go to QObject.
    if (!m_handedOver.handle(event)) {
        QObject::customEvent(event);
    }
}

} // namespace vezed
