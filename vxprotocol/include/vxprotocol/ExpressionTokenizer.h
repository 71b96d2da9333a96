#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace vxprotocol {

// Cuts one command text ("name(expr;expr;)") into its expression texts, in place. Every
// expression ends with a ';' that is not escaped, the last one included. The text must
// outlive the tokenizer and the views it hands out.
class ExpressionTokenizer {
public:
    // One expression, with where its first '=' stands. Held as positions: views rebuilt from
    // them stay in registers on the way to a callback.
    struct Split {
        const char *begin = nullptr;
        const char *assignment = nullptr; // the first '=', or end when there is none
        const char *end = nullptr;
        bool rvalueHasBackslash = false;

        std::string_view text() const { return {begin, static_cast<std::size_t>(end - begin)}; }
        // True for "=..." which has no l-value: splitting refuses it.
        bool startsWithAssignment() const { return assignment == begin; }
        std::string_view lvalue() const { return {begin, static_cast<std::size_t>(assignment - begin)}; }
        // Escapes kept; empty without '='.
        std::string_view rvalue() const
        {
            return assignment == end ? std::string_view()
                                     : std::string_view(assignment + 1, static_cast<std::size_t>(end - assignment - 1));
        }
    };

    explicit ExpressionTokenizer(std::string_view commandText);

    // The expression list that starts at listBegin (just past its '(') of a message whose
    // text goes on after the list: it ends at the first ')' that is not escaped, which the
    // caller knows to be there. Cut by forEach() only, as the list the command text up to
    // that ')' holds would be, defects included; listEnd() then tells where the ')' stands.
    // So a walk reads the list once, instead of first looking for its end.
    static ExpressionTokenizer openList(std::string_view messageText, std::size_t listBegin);

    // The next expression text (never empty); false at the end of the list or for a bare
    // command name. Raises VxCommandCorruptedException on the first defect.
    bool next(std::string_view &expressionText);

    // The same cut for all remaining expressions: onExpression(const Split &) -> bool is
    // called for each in order until it returns false. Returns false when it was stopped.
    // Raises as next() does, after the calls for the expressions before the defect.
    template <typename OnExpression>
    bool forEach(OnExpression &&onExpression);

    // Of an open list whose forEach() went to its end: where its closing ')' stands.
    std::size_t listEnd() const { return m_cursor; }

private:
    // A received answer is walked in stretches of this many bytes: first the positions of
    // all ';', '=', '\' and ')' in the stretch are listed (64 bytes per step, without a branch
    // per character), then the list is read. Both loops stay predictable however the
    // expressions fall, which a search from expression to expression is not.
    static constexpr std::size_t STRETCH_SIZE = 1024;
    // Listing writes eight entries at a time, a few of them past the last position.
    static constexpr std::size_t MAX_POSITIONS = STRETCH_SIZE + 8;

    // Offsets from `from` of every ';', '=', '\' and ')' in [from, min(from + STRETCH_SIZE,
    // size)), ascending; returns how many.
    static std::size_t locateSpecials(std::string_view text, std::size_t from, std::uint32_t *positions);
    [[noreturn]] static void throwParsingError();
    // True when the list ends at `at` (an expression begins there otherwise); raises when
    // something follows the closing ')' of a command text.
    bool listEndsAt(std::size_t at) const;

    std::string_view m_text;
    std::size_t m_cursor = 0;
    // The text goes on after the list (openList): its first ')' not escaped ends it.
    bool m_open = false;
};

inline bool ExpressionTokenizer::listEndsAt(std::size_t at) const
{
    if (at >= m_text.size()) {
        // An open list always has its ')' ahead; a command text may end without one.
        if (m_open) {
            throwParsingError();
        }
        return true;
    }
    if (m_text[at] != ')') {
        return false;
    }
    // A ')' where an expression would begin follows a '(' or ';', so it is not escaped.
    if (m_open || at + 1 == m_text.size()) {
        return true;
    }
    // Nothing may follow the closing ')'; an expression never starts with one.
    throwParsingError();
}

template <typename OnExpression>
bool ExpressionTokenizer::forEach(OnExpression &&onExpression)
{
    constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
    const char *const text = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t begin = m_cursor;
    if (listEndsAt(begin)) {
        return true;
    }
    std::size_t assignment = NONE;
    bool backslash = false;
    std::uint32_t positions[MAX_POSITIONS];
    for (std::size_t stretch = begin; stretch < size; stretch += STRETCH_SIZE) {
        const std::size_t count = locateSpecials(m_text, stretch, positions);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = stretch + positions[i];
            const char c = text[at];
            if (c == '=') {
                assignment = assignment == NONE ? at : assignment;
                continue;
            }
            if (c == '\\') {
                backslash = backslash || assignment != NONE;
                continue;
            }
            if (c == ')') {
                // In a command text a ')' ends the list only where an expression would begin
                // (listEndsAt). In an open list the first one not escaped is where the command
                // text would have ended: inside an expression, it leaves that expression
                // without its ';'.
                if (!m_open || text[at - 1] == '\\') {
                    continue;
                }
                throwParsingError();
            }
            if (at == begin) {
                throwParsingError(); // an empty expression
            }
            if (text[at - 1] == '\\') {
                continue; // an escaped ';' inside an r-value
            }
            Split expression;
            expression.begin = text + begin;
            expression.assignment = text + (assignment == NONE ? at : assignment);
            expression.end = text + at;
            expression.rvalueHasBackslash = backslash;
            begin = at + 1;
            m_cursor = begin;
            assignment = NONE;
            backslash = false;
            if (!onExpression(static_cast<const Split &>(expression))) {
                return false;
            }
            if (listEndsAt(begin)) {
                return true;
            }
        }
    }
    throwParsingError(); // the last expression has no ';'
}

} // namespace vxprotocol
