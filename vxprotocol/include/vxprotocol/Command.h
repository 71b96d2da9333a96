#pragma once

#include "vxprotocol/Expression.h"
#include "vxprotocol/ExpressionTokenizer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vxprotocol {

// One command of a message: a name and the whole command text, e.g. "get" and "get(a;b;)".
class Command {
public:
    Command() = default;
    // Raw command text; the name is the text before its first '('.
    explicit Command(std::string rawContent);
    // name(expr;expr;) - every expression, the last one included, followed by ';'.
    Command(const std::vector<Expression> &expressions, std::string_view name);

    // The text before the first '(' (the whole text without one); a view into commandText.
    static std::string_view getCommandName(std::string_view commandText);

    std::string getName() const;
    const std::string &name() const;

    std::string getContent() const { return m_content; }
    void getContent(std::string &content) const;
    const std::string &content() const { return m_content; }
    std::string takeContent();
    std::size_t getContentSize() const { return m_content.size(); }

    // Raw expressions (not validated), in order; the vector is cleared first.
    void getExpressions(std::vector<Expression> &expressions) const;
    // Raw l-values, in order; the vector is cleared first.
    void getLValues(std::vector<std::string> &lvalues) const;

    // callback(expressionText) -> bool for each expression, or callback(lvalue, rvalue) ->
    // bool with the r-value still escaped; returning false stops the walk. Views into
    // commandText.
    template <typename Callback>
    requires std::is_invocable_r_v<bool, Callback &, std::string_view>
    static void getExpressionViews(std::string_view commandText, Callback &&callback);
    template <typename Callback>
    requires std::is_invocable_r_v<bool, Callback &, std::string_view, std::string_view>
    static void getExpressionViews(std::string_view commandText, Callback &&callback);

private:
    void requireName() const;

    std::string m_name;
    std::string m_content;
};

template <typename Callback>
requires std::is_invocable_r_v<bool, Callback &, std::string_view>
void Command::getExpressionViews(std::string_view commandText, Callback &&callback)
{
    ExpressionTokenizer(commandText).forEach([&callback](const ExpressionTokenizer::Split &expression) {
        return static_cast<bool>(callback(expression.text()));
    });
}

template <typename Callback>
requires std::is_invocable_r_v<bool, Callback &, std::string_view, std::string_view>
void Command::getExpressionViews(std::string_view commandText, Callback &&callback)
{
    ExpressionTokenizer(commandText).forEach([&callback](const ExpressionTokenizer::Split &expression) {
        if (expression.startsWithAssignment()) {
            Expression::throwMissingLValue();
        }
        return static_cast<bool>(callback(expression.lvalue(), expression.rvalue()));
    });
}

} // namespace vxprotocol
