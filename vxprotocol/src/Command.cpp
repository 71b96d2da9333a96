/*
 * Builds and reads vx-command texts of the form name(expression;expression;...). A Command keeps
 * the name and the whole raw text side by side. Every accessor except takeContent first refuses an
 * empty name. Expressions and l-values are read back by walking the kept text with
 * ExpressionTokenizer.
 */
#include "vxprotocol/Command.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Protocol.h"

#include <utility>

namespace vxprotocol {

namespace {

// A full tokenizer pass used only for counting, so the output vectors below are reserved once
// before the second pass fills them.
std::size_t countExpressions(std::string_view commandText)
{
    std::size_t count = 0;
    ExpressionTokenizer(commandText).forEach([&count](const ExpressionTokenizer::Split &) {
        ++count;
        return true;
    });
    return count;
}

} // namespace

// The name is the text before the first '(', or the whole text when there is no list;
// getCommandName throws on empty text.
Command::Command(std::string rawContent) : m_name(getCommandName(rawContent)), m_content(std::move(rawContent)) {}

Command::Command(const std::vector<Expression> &expressions, std::string_view name)
{
    if (name.empty()) {
        COMMON_THROW(VxCommandCorruptedException, "trying to create vx-command without name");
    }
    // The name plus '(' and ')', then each expression plus its ';'. For example, "get" with "a"
    // and "b=1" gives 3+2 + 1+1 + 3+1 = 11, which is exactly "get(a;b=1;)", since even the last
    // expression gets a delimiter.
    std::size_t size = name.size() + 2;
    for (const Expression &expression : expressions) {
        if (expression.empty()) {
            COMMON_THROW(VxExpressionCorruptedException, "raw content is empty");
        }
        size += expression.getSize() + 1;
    }
    m_content.reserve(size);
    m_content.append(name);
    m_content.push_back(EXPRESSION_LIST_BEGIN);
    for (const Expression &expression : expressions) {
        m_content.append(expression.getRawContent());
        m_content.push_back(EXPRESSION_DELIMITER);
    }
    m_content.push_back(EXPRESSION_LIST_END);
    m_name.assign(name);
}

std::string_view Command::getCommandName(std::string_view commandText)
{
    // Only empty text is refused; text starting with '(' yields an empty name, which requireName
    // rejects later.
    if (commandText.empty()) {
        COMMON_THROW(VxCommandCorruptedException, "command name not found");
    }
    // For example, "set(a=1;)" gives "set", and "ping" gives "ping".
    return commandText.substr(0, commandText.find(EXPRESSION_LIST_BEGIN));
}

void Command::requireName() const
{
    if (m_name.empty()) {
        COMMON_THROW(VxCommandCorruptedException, "command name empty");
    }
}

std::string Command::getName() const
{
    requireName();
    return m_name;
}

const std::string &Command::name() const
{
    requireName();
    return m_name;
}

void Command::getContent(std::string &content) const
{
    requireName();
    content = m_content;
}

// Hands out the text without the name check and leaves m_content moved-from, so the Command should
// not be read again afterwards.
std::string Command::takeContent()
{
    return std::move(m_content);
}

void Command::getExpressions(std::vector<Expression> &expressions) const
{
    requireName();
    expressions.clear();
    expressions.reserve(countExpressions(m_content));
    ExpressionTokenizer(m_content).forEach([&expressions](const ExpressionTokenizer::Split &expression) {
        expressions.emplace_back(std::string(expression.text()));
        return true;
    });
}

void Command::getLValues(std::vector<std::string> &lvalues) const
{
    requireName();
    lvalues.clear();
    lvalues.reserve(countExpressions(m_content));
    ExpressionTokenizer(m_content).forEach([&lvalues](const ExpressionTokenizer::Split &expression) {
        // An expression opening with '=' has no l-value and raises the same error as Expression
        // does.
        if (expression.startsWithAssignment()) {
            Expression::throwMissingLValue();
        }
        lvalues.emplace_back(expression.lvalue());
        return true;
    });
}

} // namespace vxprotocol
