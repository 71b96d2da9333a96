/*
 * Keeps the variable names the pages use, each with a reference count, its description, the
 * quality of its value and any operator value waiting to be written, behind one mutex shared by
 * the GUI thread and the connection's worker. The worker's cycle runs in pairs of calls:
 * collectUndescribed then applyDescribeAnswer for descriptions, collectReadable then
 * applyGetAnswer for values, and collectWrites then markWritten for operator values. markStale and
 * expireWrites age values and writes by time. Entries live in an ordered map for the requests'
 * name order, plus an index of string_views into that map's own keys, so every insert and erase
 * must touch both.
 */
#include "vezed/connection/VariableRegistry.h"

#include "vezed/support/CurrentException.h"

#include "common/Log.h"
#include "vxbase/Variant.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/parsers/DescribeParser.h"

#include <exception>
#include <optional>

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;
using vxprotocol::Command;
using vxprotocol::Expression;

// A non-owning view that is valid only while the QByteArray lives unchanged; the index keys use it
// on the map's keys, which stay in place until their entry is erased.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

// --- the pages' side -------------------------------------------------------------------

void VariableRegistry::addedVariable(const QString &name)
{
    // The check runs before the lock is taken. A rejected name is never registered, so later
    // setPendingValue calls for it return false and getType calls return unknown.
    const QByteArray key = name.toUtf8();
    if (!isUsableName(key)) {
        // One such name in a request would make the server refuse every cycle, and with it
        // every other variable of the project.
        Log(LogLevel::Warning) << "variable name not usable on the wire, ignored: " << key.toStdString();
        return;
    }
    std::lock_guard lock(m_mutex);
    // The VarInfo is default-constructed only for a new key. The index gets a view of the map's
    // own key, not of the local `key`, which dies when this function returns.
    auto [entry, inserted] = m_variables.try_emplace(key);
    if (inserted) {
        entry->second.name = name;
        entry->second.referenceCount = 1;
        m_variablesIndex.emplace(view(entry->first), &entry->second);
        Log(LogLevel::Trace) << "addedVariable() - " << key.toStdString();
    } else {
        ++entry->second.referenceCount;
        Log(LogLevel::Trace) << "addedVariable() - increased reference counter - " << key.toStdString();
    }
}

void VariableRegistry::removedVariable(const QString &name)
{
    const QByteArray key = name.toUtf8();
    std::lock_guard lock(m_mutex);
    const auto entry = m_variables.find(key);
    if (entry == m_variables.end()) {
        return;
    }
    // The last removal erases the entry. The index entry goes first because its key views the map
    // key that the erase frees. The removal count invalidates m_asked and any cursor taken before
    // it, since both point at entries.
    if (entry->second.referenceCount <= 1) {
        m_variablesIndex.erase(view(entry->first));
        m_variables.erase(entry);
        ++m_removals;
        Log(LogLevel::Trace) << "removedVariable() - " << key.toStdString();
    } else {
        --entry->second.referenceCount;
        Log(LogLevel::Trace) << "removedVariable() - decreased reference counter - " << key.toStdString();
    }
}

bool VariableRegistry::setPendingValue(const QString &name, const QVariant &value)
{
    // The value is turned into text before the lock is taken, so a refused value never touches the
    // registry.
    QByteArray text = pendingValueText(value);
    if (!Expression::canCarryRValue(view(text))) {
        // Sent, it would spoil the whole "set" of its cycle and every other write in it.
        Log(LogLevel::Warning) << "value for " << name.toStdString()
                               << " not written: a value ending in a backslash cannot be sent to the server";
        return false;
    }
    std::lock_guard lock(m_mutex);
    const QByteArray key = name.toUtf8();
    // For a name that is not registered, the prepared text is dropped and nothing is kept.
    VarInfo *info = findVariable(view(key));
    if (info == nullptr) {
        return false;
    }
    // This replaces any earlier waiting value, so only the latest one goes out in the next "set".
    info->pendingValue = std::move(text);
    // A newer value is a new write: it gets the whole limit.
    info->pendingSince = Clock::now();
    return true;
}

vxbase::Type VariableRegistry::getType(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    const VarInfo *info = findVariable(name);
    if (info == nullptr || !info->description) {
        return vxbase::T_UNKNOWN;
    }
    return info->description->getType();
}

bool VariableRegistry::isUsableName(const QByteArray &name)
{
    // A name is usable when an Expression can be built from it with no value. A throw means it is
    // rejected, and an empty name is rejected even when building succeeds.
    try {
        const Expression probe(view(name), std::nullopt);
        return !name.isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

// --- lookups ----------------------------------------------------------------------------

VarInfo *VariableRegistry::findVariable(std::string_view name)
{
    // Every shown caller holds m_mutex; the index and the map change only under it.
    const auto found = m_variablesIndex.find(name);
    return found == m_variablesIndex.end() ? nullptr : found->second;
}

// Example: the request asked for [a, b, c] and the answer holds a, c. Here a matches m_asked[0],
// so next becomes 1. Then c differs from b, is found through the index with askedAt 2 and
// m_asked[2] holding it, so next becomes 3.
VarInfo *VariableRegistry::findAnsweredVariable(std::string_view name, AnswerCursor &cursor)
{
    // A server answers in the order it was asked: the next asked entry is checked first,
    // which reads one entry instead of searching the index for it.
    const bool askedStillValid = cursor.asked == m_removals;
    if (askedStillValid && cursor.next < m_asked.size()) {
        auto &[key, info] = *m_asked[cursor.next];
        if (view(key) == name) {
            ++cursor.next;
            return &info;
        }
    }
    VarInfo *info = findVariable(name);
    // After a name the server left out or added, the cursor continues behind the one found.
    if (info != nullptr && askedStillValid && info->askedAt < m_asked.size() &&
        &m_asked[info->askedAt]->second == info) {
        cursor.next = info->askedAt + 1;
    }
    return info;
}

vxbase::Type VariableRegistry::typeOfReceivedValue(const VarInfo *info)
{
    // The operator's newer value is still to be written: the server's older one must not
    // overwrite it on the page.
    if (info == nullptr || !info->description || info->pendingValue) {
        return vxbase::T_UNKNOWN;
    }
    return info->description->getType();
}

QVariant VariableRegistry::getValueFromString(std::string_view text, vxbase::Type type)
{
    if (type == vxbase::T_UNKNOWN) {
        return {};
    }
    try {
        // Parsing by the described type also checks the text; a failure throws and ends in the
        // invalid result below.
        const vxbase::Variant value = vxbase::getVariantFromString(type, text);
        switch (type) {
        case vxbase::T_INT:
            return QVariant(static_cast<int>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_UINT:
        case vxbase::T_UINTHEX:
            return QVariant(static_cast<unsigned int>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_LONGLONG:
            return QVariant(static_cast<qlonglong>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_ULONGLONG:
        case vxbase::T_ULONGLONGHEX:
            return QVariant(static_cast<qulonglong>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_STRING:
        case vxbase::T_ALERT:
            // String types keep the received text as UTF-8 unchanged; the parsed variant only
            // proved that it parses.
            return QVariant(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        // Described types not listed here give an invalid QVariant even when the text parses.
        default:
            return {};
        }
    } catch (...) {
        try {
            // Describing the exception is itself guarded, so a throw from it still logs and still
            // returns invalid.
            Log(LogLevel::Warning) << "caught error in getValue: " << describeCurrentException();
        } catch (...) {
            Log(LogLevel::Warning) << "caught unknown error in getValue";
        }
    }
    return {};
}

// --- the cycle's side -------------------------------------------------------------------

std::size_t VariableRegistry::collectUndescribed(NameListCommand *describe)
{
    std::size_t notDescribed = 0;
    std::lock_guard lock(m_mutex);
    // The round advances on every collection, even a count-only one with a null `describe`. Each
    // undescribed name is tagged with it, and applyDescribeAnswer judges only names carrying the
    // current round.
    ++m_describeRound;
    for (auto &[name, info] : m_variables) {
        if (!info.description) {
            ++notDescribed;
            info.describeAskedIn = m_describeRound;
            if (describe != nullptr) {
                describe->add(name);
            }
        }
    }
    return notDescribed;
}

std::size_t VariableRegistry::applyDescribeAnswer(const Commands &response, UnknownNames &unknown)
{
    std::size_t received = 0;
    bool answered = false;
    for (const Command &command : response) {
        if (command.name() != vxprotocol::CMD_NAME_DESCRIBE_RESP) {
            continue;
        }
        answered = true;
        // The lock is taken per described name, not for the whole answer. A name that was removed
        // meanwhile is not found, and its description is dropped.
        vxprotocol::walkThroughExpressions(command.content(), vxprotocol::CMD_NAME_DESCRIBE_RESP,
                                           [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                                               vxbase::VariableInfo description =
                                                   vxprotocol::parsers::DescribeParser::parse(lvalue, rvalue);
                                               const std::string &name = description.getName();
                                               std::lock_guard lock(m_mutex);
                                               if (VarInfo *info = findVariable(name)) {
                                                   info->description = std::move(description);
                                                   // Only an unknown quality moves to "not received"; a
                                                   // stale or good quality that a name already has is
                                                   // kept.
                                                   if (info->quality == Variable::QUALITY_UNKNOWN) {
                                                       info->quality = Variable::QUALITY_NOT_RECEIVED;
                                                   }
                                                   ++received;
                                               }
                                               return true;
                                           });
    }
    // An answer without "describe_resp" (access denied, say) tells nothing about the names.
    if (answered) {
        std::lock_guard lock(m_mutex);
        for (auto &entry : m_variables) {
            VarInfo &info = entry.second;
            // Example: round 3 tagged x and y, and the answer described only x. Then y stays
            // undescribed with describeAskedIn 3 and is marked unknown.
            if (!info.description && info.describeAskedIn == m_describeRound) {
                markUnknown(info, unknown);
            }
        }
    }
    return received;
}

void VariableRegistry::markUnknown(VarInfo &info, UnknownNames &unknown)
{
    // A name that is already unknown is neither counted again nor reported again.
    if (info.quality == Variable::QUALITY_UNKNOWN) {
        return;
    }
    info.quality = Variable::QUALITY_UNKNOWN;
    unknown.changed.push_back(info.name);
    // unknownReported is never reset here, so firstTime lists a name once for the life of its
    // entry, however often it turns unknown.
    if (!info.unknownReported) {
        info.unknownReported = true;
        unknown.firstTime.push_back(info.name);
    }
}

VariableRegistry::AnswerCursor VariableRegistry::collectReadable(NameListCommand &get)
{
    std::lock_guard lock(m_mutex);
    // m_asked is rebuilt for each request. askedAt gives each entry's position so that
    // findAnsweredVariable can resync after a gap.
    m_asked.clear();
    AnswerCursor cursor;
    cursor.asked = m_removals;
    for (auto &entry : m_variables) {
        if (entry.second.description && !entry.second.pendingValue) {
            get.add(entry.first);
            entry.second.askedAt = m_asked.size();
            m_asked.push_back(&entry);
        }
    }
    return cursor;
}

std::size_t VariableRegistry::applyGetAnswer(const Commands &response, AnswerCursor &cursor,
                                             const std::function<void(const ValueRun &)> &handOn, UnknownNames &unknown)
{
    std::size_t updated = 0;
    bool answered = false;
    // One time is read per answer, so every value in it gets the same lastAnswer.
    const Clock::time_point now = Clock::now();
    std::unique_lock lock(m_mutex);
    // The lock is held only to bump the round; answeredIn compared with it later tells which names
    // this answer covered.
    const std::uint64_t round = ++m_getRound;
    lock.unlock();
    for (const Command &command : response) {
        if (command.name() != vxprotocol::CMD_NAME_GET_RESP) {
            continue;
        }
        answered = true;
        // Types are looked up under one lock for a run of values, which are handed on after
        // it is released: the Storage's work never runs under the registry's lock, and the GUI
        // thread's registrations wait for one run at most, not for a whole answer.
        m_received.clear();
        // handOver is called only while the lock is released, and it counts what it handed on into
        // `updated`.
        const auto handOver = [this, &handOn, &updated] {
            handOn(m_received);
            updated += m_received.size();
            m_received.clear();
        };
        lock.lock();
        try {
            std::size_t walked = 0;
            vxprotocol::walkThroughExpressions(command.content(), vxprotocol::CMD_NAME_GET_RESP,
                                               [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                                                   VarInfo *info = findAnsweredVariable(lvalue, cursor);
                                                   QVariant value =
                                                       getValueFromString(rvalue, typeOfReceivedValue(info));
                                                   // Valid only for a registered name.
                                                   if (value.isValid()) {
                                                       // A valid value implies a registered name:
                                                       // typeOfReceivedValue gives unknown for null, and
                                                       // unknown never converts.
                                                       info->quality = Variable::QUALITY_GOOD;
                                                       info->lastAnswer = now;
                                                       m_received.emplace_back(info->name, std::move(value));
                                                   }
                                                   if (info != nullptr) {
                                                       // This is set even when the value was held back or
                                                       // did not convert, so a name the server did answer
                                                       // is not judged as left out.
                                                       info->answeredIn = round;
                                                   }
                                                   // `walked` counts every expression, unregistered
                                                   // names included. With 256 per lock, runs are handed
                                                   // over after the 256th, the 512th and so on, and a
                                                   // run may hold fewer than 256 values.
                                                   if (++walked % VALUES_PER_LOCK == 0) {
                                                       lock.unlock();
                                                       handOver();
                                                       lock.lock();
                                                   }
                                                   return true;
                                               });
        } catch (...) {
            // What came before a defect in the answer still counts.
            if (lock.owns_lock()) {
                lock.unlock();
            }
            handOver();
            // The rethrow skips the left-out marking below, so a broken answer marks no name
            // unknown.
            throw;
        }
        lock.unlock();
        // The rest of each get_resp command is handed over before the next command is walked.
        handOver();
    }
    // An answer without "get_resp" (access denied, say) tells nothing about the names.
    if (answered) {
        lock.lock();
        const auto leftOut = [&](VarInfo &info) {
            if (info.answeredIn != round) {
                markUnknown(info, unknown);
            }
        };
        // With get_all, the set judged is every described name without a waiting value, as it
        // stands now.
        if (cursor.all) {
            for (auto &entry : m_variables) {
                if (entry.second.description && !entry.second.pendingValue) {
                    leftOut(entry.second);
                }
            }
        } else if (cursor.asked == m_removals) {
            // Entries removed since the request may be gone; their names are not judged.
            for (auto *entry : m_asked) {
                leftOut(entry->second);
            }
        }
    }
    return updated;
}

VariableRegistry::Names VariableRegistry::markStale(Clock::time_point now, std::chrono::milliseconds maxAge)
{
    // With a zero maxAge, every good value turns stale, including names waiting for a write.
    // Example: with a maxAge of 5000 ms, a value last answered 6 s ago turns stale.
    Names stale;
    const bool all = maxAge.count() == 0;
    std::lock_guard lock(m_mutex);
    for (auto &entry : m_variables) {
        VarInfo &info = entry.second;
        // Only good values change, so the result lists exactly those that turned stale in this
        // call.
        if (info.quality != Variable::QUALITY_GOOD) {
            continue;
        }
        if (all || (!info.pendingValue && now - info.lastAnswer > maxAge)) {
            info.quality = Variable::QUALITY_STALE;
            stale.push_back(info.name);
        }
    }
    return stale;
}

VariableRegistry::WriteOutcomes VariableRegistry::expireWrites(Clock::time_point now, std::chrono::milliseconds limit)
{
    WriteOutcomes dropped;
    std::lock_guard lock(m_mutex);
    for (auto &entry : m_variables) {
        VarInfo &info = entry.second;
        // The limit is inclusive. Example: with a 10 s limit, a value set at t is dropped by a
        // call at t + 10 s.
        if (info.pendingValue && now - info.pendingSince >= limit) {
            dropped.emplace_back(info.name, *info.pendingValue);
            info.pendingValue.reset();
        }
    }
    return dropped;
}

VariableRegistry::Writes VariableRegistry::collectWrites(std::vector<Expression> &expressions)
{
    // The waiting values are not cleared here; they stay until markWritten matches them. Name and
    // text are stored by value, and `expressions` is appended to, not cleared.
    Writes sent;
    std::lock_guard lock(m_mutex);
    for (const auto &[name, info] : m_variables) {
        if (info.pendingValue) {
            expressions.emplace_back(view(name), view(*info.pendingValue));
            sent.emplace_back(name, *info.pendingValue);
        }
    }
    return sent;
}

VariableRegistry::WriteOutcomes VariableRegistry::markWritten(const Writes &sent)
{
    WriteOutcomes done;
    std::lock_guard lock(m_mutex);
    for (const auto &[name, value] : sent) {
        // A value the operator changed while the exchange was in flight is still to be sent.
        const auto entry = m_variables.find(name);
        // Example: "5" was sent and the operator set "7" meanwhile, so "7" stays waiting. Setting
        // "5" again counts as done. A name removed meanwhile is skipped and not reported.
        if (entry != m_variables.end() && entry->second.pendingValue == value) {
            entry->second.pendingValue.reset();
            done.emplace_back(entry->second.name, value);
        }
    }
    return done;
}

} // namespace vezed
