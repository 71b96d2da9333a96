#include "vxprotocol/Expression.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Protocol.h"

#include <algorithm>
#include <utility>

namespace vxprotocol {

Expression::Expression(std::string rawContent) : m_rawContent(std::move(rawContent)) {}

Expression::Expression(std::string_view lvalue, std::optional<std::string_view> rvalue)
{
    reset(lvalue, rvalue);
}

void Expression::reset(std::string_view lvalue, std::optional<std::string_view> rvalue)
{
    const auto wrong = std::find_if_not(lvalue.begin(), lvalue.end(), isLValueCharacter);
    if (wrong != lvalue.end()) {
        COMMON_THROW(VxExpressionCorruptedException,
                     "l-value of vx-expression must contains alpha-numerical characters or '.' or '_' but found: '",
                     *wrong, "'");
    }
    // Built aside: the arguments may be views into the current content.
    std::string content;
    if (!rvalue) {
        content.assign(lvalue);
    } else {
        const std::size_t specials =
            static_cast<std::size_t>(std::count_if(rvalue->begin(), rvalue->end(), isRValueSpecialCharacter));
        content.reserve(lvalue.size() + rvalue->size() + specials + 1);
        content.append(lvalue);
        content.push_back(EXPRESSION_ASSIGNMENT);
        if (specials == 0) {
            content.append(*rvalue);
        } else {
            // The l-value cannot hold a special character, so only the r-value gains escapes;
            // backslashes and '(' pass as they are.
            for (const char c : *rvalue) {
                if (isRValueSpecialCharacter(c)) {
                    content.push_back(ESCAPE_CHARACTER);
                }
                content.push_back(c);
            }
        }
    }
    m_rawContent = std::move(content);
}

bool Expression::canCarryRValue(std::string_view rvalue)
{
    return rvalue.empty() || rvalue.back() != ESCAPE_CHARACTER;
}

std::string Expression::toString() const
{
    if (m_rawContent.empty()) {
        COMMON_THROW(VxExpressionCorruptedException, "raw content is empty");
    }
    return m_rawContent;
}

std::string_view Expression::getLValue() const
{
    std::string_view lvalue;
    std::string_view rvalue;
    getExpressionComponents(m_rawContent, lvalue, rvalue);
    return lvalue;
}

std::string_view Expression::getRValue() const
{
    std::string_view lvalue;
    std::string_view rvalue;
    getExpressionComponents(m_rawContent, lvalue, rvalue);
    return rvalue;
}

void Expression::getExpressionComponents(std::string_view text, std::string_view &lvalue, std::string_view &rvalue)
{
    const std::size_t assignment = text.find(EXPRESSION_ASSIGNMENT);
    if (text.empty() || assignment == 0) {
        throwMissingLValue();
    }
    if (assignment == std::string_view::npos) {
        lvalue = text;
        return;
    }
    lvalue = text.substr(0, assignment);
    rvalue = text.substr(assignment + 1);
}

void Expression::getExpressionComponents(const std::string &text, std::string &lvalue, std::string &rvalue)
{
    std::string_view lvalueView;
    std::string_view rvalueView;
    getExpressionComponents(std::string_view(text), lvalueView, rvalueView);
    // Through temporaries: the outputs may be the very string being split.
    std::string unescaped;
    appendUnescapedRValue(rvalueView, unescaped);
    lvalue.assign(lvalueView);
    rvalue = std::move(unescaped);
}

void Expression::getExpressionComponents(std::string &lvalue, std::string &rvalue) const
{
    getExpressionComponents(m_rawContent, lvalue, rvalue);
}

void Expression::getExpressionComponents(std::string &lvalue, std::optional<std::string> &rvalue) const
{
    std::string unescaped;
    getExpressionComponents(m_rawContent, lvalue, unescaped);
    if (unescaped.empty()) {
        rvalue.reset();
    } else {
        rvalue = std::move(unescaped);
    }
}

void Expression::throwMissingLValue()
{
    COMMON_THROW(VxExpressionCorruptedException, "unable to parse l-value of vx-expression");
}

// Dropping every backslash that stands right before '=', ')' or ';' in one pass gives the
// same result as the three successive replacements: removing such a backslash only joins
// its left neighbour to the special character it escaped, which never forms a new pair.
void Expression::removeRValueEscapeCharacters(std::string &rvalue)
{
    rvalue.resize(unescapeRValue(rvalue, rvalue.data()));
}

void Expression::appendUnescapedRValue(std::string_view rawRValue, std::string &out)
{
    // Copied whole, then compacted in place: r-values are short.
    const std::size_t start = out.size();
    out.append(rawRValue);
    out.resize(start + unescapeRValue(std::string_view(out).substr(start), out.data() + start));
}

// Each character is read before anything is written at its place (the output never gets
// ahead of the input), so in place works too.
std::size_t Expression::unescapeRValue(std::string_view rawRValue, char *out)
{
    const char *in = rawRValue.data();
    const char *const end = in + rawRValue.size();
    char *const begin = out;
    while (in < end) {
        const char c = *in++;
        // The escaped character is kept and never starts an escape itself.
        if (c == ESCAPE_CHARACTER && in < end && isRValueSpecialCharacter(*in)) {
            *out++ = *in++;
            continue;
        }
        *out++ = c;
    }
    return static_cast<std::size_t>(out - begin);
}

} // namespace vxprotocol
