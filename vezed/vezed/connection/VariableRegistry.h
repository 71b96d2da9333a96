#pragma once

#include "vezed/connection/VarInfo.h"

#include "vxbase/Type.h"
#include "vxprotocol/Command.h"
#include "vxprotocol/Expression.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vezed {

// "name(a;b;)" written straight from registered names, which were checked when they were
// registered: a request names thousands of variables, and an Expression each would copy and
// check every name again.
class NameListCommand {
public:
    explicit NameListCommand(std::string_view name) : m_text(name) { m_text += '('; }

    void add(const QByteArray &variable)
    {
        m_text.append(variable.constData(), static_cast<std::size_t>(variable.size())).push_back(';');
        ++m_count;
    }
    std::size_t count() const { return m_count; }
    vxprotocol::Command take()
    {
        m_text += ')';
        return vxprotocol::Command(std::move(m_text));
    }

private:
    std::string m_text;
    std::size_t m_count = 0;
};

// The variable names the pages use, with what is known about each, shared by the GUI thread
// (elements come and go, the operator writes values) and the connection's worker (which asks
// the server about them and converts its answers). Every member function takes the lock
// itself.
class VariableRegistry {
public:
    using Commands = std::vector<vxprotocol::Command>;
    // Received values converted under one hold of the lock.
    static constexpr std::size_t VALUES_PER_LOCK = 256;
    // A run of converted values, with the names as the elements registered them.
    using ValueRun = std::vector<std::pair<QString, QVariant>>;
    // The operator values a "set" request carried, by name.
    using Writes = std::vector<std::pair<QByteArray, QByteArray>>;
    using Clock = std::chrono::steady_clock;
    using Names = std::vector<QString>;
    // Writes by the name the elements registered, with the text each went (or would have
    // gone) out as.
    using WriteOutcomes = std::vector<std::pair<QString, QByteArray>>;

    // Names the server turned out not to know: all that became unknown, and among them those
    // not reported before.
    struct UnknownNames {
        Names changed;
        Names firstTime;
    };

    // Where the walk through a "get" answer is among the entries asked for.
    struct AnswerCursor {
        std::uint64_t asked = 0; // the removal count when the request was made
        std::size_t next = 0;
        // "get_all" asked for every described name.
        bool all = false;
    };

    VariableRegistry() = default;
    VariableRegistry(const VariableRegistry &) = delete;
    VariableRegistry &operator=(const VariableRegistry &) = delete;

    // Counted: a name stays registered until every element that added it removed it.
    void addedVariable(const QString &name);
    void removedVariable(const QString &name);
    // The operator's value, kept until a "set" carried it or it waited the write limit.
    // Returns false when it is not kept: the name is not registered, or the value cannot be
    // sent.
    bool setPendingValue(const QString &name, const QVariant &value);
    // The described type; unknown for a name not registered or not described yet.
    vxbase::Type getType(std::string_view name);

    // The received text as the QVariant QML gets for the described type; invalid when the
    // type is unknown or the text does not convert.
    static QVariant getValueFromString(std::string_view text, vxbase::Type type);

    // How many registered names have no description yet; adds them to `describe` unless it
    // is null.
    std::size_t collectUndescribed(NameListCommand *describe);
    // Takes the descriptions of registered names from a "describe" answer; returns how many.
    // An answer that describes nothing asked by the last collection leaves those names
    // unknown to the server.
    std::size_t applyDescribeAnswer(const Commands &response, UnknownNames &unknown);

    // Adds the names whose values can be read (described, no operator value waiting) to
    // `get` and remembers them in that order for the answer.
    AnswerCursor collectReadable(NameListCommand &get);
    // Converts the values of a "get" answer and hands them on in runs of at most
    // VALUES_PER_LOCK, each after the lock is released; returns how many were handed on.
    // Values arriving for a name with an operator value still to be sent are left out. An
    // answer that breaks off throws after what came before it was handed on. Names asked for
    // and left out of the answer are unknown to the server.
    std::size_t applyGetAnswer(const Commands &response, AnswerCursor &cursor,
                               const std::function<void(const ValueRun &)> &handOn, UnknownNames &unknown);

    // The names whose good value is older than `maxAge` (every good one for zero) are stale
    // from now on; returned are those that turned so. A name waiting for the operator's write
    // is not read, so it ages only through a failure (zero).
    Names markStale(Clock::time_point now, std::chrono::milliseconds maxAge);
    // Drops the operator values that waited `limit` or longer and returns them.
    WriteOutcomes expireWrites(Clock::time_point now, std::chrono::milliseconds limit);

    // Every operator value waiting, as the expressions of a "set" request.
    Writes collectWrites(std::vector<vxprotocol::Expression> &expressions);
    // The values `sent` went through; those the operator changed meanwhile stay waiting.
    // Returns the writes that are done with.
    WriteOutcomes markWritten(const Writes &sent);

private:
    static bool isUsableName(const QByteArray &name);
    // The type a received value converts to; unknown for names not registered or without a
    // description and for those with an operator value still to be sent. Caller holds
    // m_mutex.
    static vxbase::Type typeOfReceivedValue(const VarInfo *info);
    VarInfo *findVariable(std::string_view name);
    VarInfo *findAnsweredVariable(std::string_view name, AnswerCursor &cursor);
    // Caller holds m_mutex.
    static void markUnknown(VarInfo &info, UnknownNames &unknown);

    std::mutex m_mutex;
    std::map<QByteArray, VarInfo> m_variables;
    // The same entries by name for lookups: every received value needs one, and the ordered
    // map (kept for the requests' name order) costs a dozen comparisons each.
    std::unordered_map<std::string_view, VarInfo *> m_variablesIndex;

    // Entries stay where they are until removed; removals are counted so the entries of a
    // request are trusted only while none was removed.
    std::uint64_t m_removals = 0;
    // Counts the "describe" collections and the "get" answers, to tell which names one left
    // out.
    std::uint64_t m_describeRound = 0;
    std::uint64_t m_getRound = 0;

    // The entries of the last "get" request in the order asked; filled and read under
    // m_mutex.
    std::vector<std::pair<const QByteArray, VarInfo> *> m_asked;
    // One answer's converted values, kept between cycles so its room is reused; used by the
    // one thread that runs the cycle.
    ValueRun m_received;
};

} // namespace vezed
