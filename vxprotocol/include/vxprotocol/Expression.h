#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vxprotocol {

// One expression of a command's list: an l-value (variable or key name), optionally followed
// by '=' and an r-value. The raw content is kept exactly as it travels on the wire, so the
// r-value holds its escapes ("\=", "\)", "\;").
class Expression {
public:
    Expression() = default;
    // Raw wire text, stored as it is: received text is only checked when it is split.
    explicit Expression(std::string rawContent);
    // Builds the raw content; std::nullopt for an l-value alone, "" for "lvalue=".
    Expression(std::string_view lvalue, std::optional<std::string_view> rvalue);

    // Checks the l-value's characters and rebuilds the raw content with the r-value escaped.
    void reset(std::string_view lvalue, std::optional<std::string_view> rvalue);

    std::string toString() const;
    const std::string &getRawContent() const { return m_rawContent; }
    std::string_view getRawContentView() const { return m_rawContent; }
    bool empty() const { return m_rawContent.empty(); }
    std::size_t getSize() const { return m_rawContent.size(); }

    // Views of the raw content: the r-value keeps its escapes; empty without '='.
    std::string_view getLValue() const;
    std::string_view getRValue() const;

    // Splits at the first '='. Without one, the whole text is the l-value and rvalue keeps
    // whatever the caller put there. The r-value stays escaped.
    static void getExpressionComponents(std::string_view text, std::string_view &lvalue, std::string_view &rvalue);
    // Splits, copies and unescapes the r-value (empty without '=').
    static void getExpressionComponents(const std::string &text, std::string &lvalue, std::string &rvalue);
    void getExpressionComponents(std::string &lvalue, std::string &rvalue) const;
    // As above; rvalue is left empty (std::nullopt) unless the unescaped r-value has content.
    void getExpressionComponents(std::string &lvalue, std::optional<std::string> &rvalue) const;

    // Whether `rvalue` can travel at all. A delimiter counts as escaped when a backslash
    // stands right before it, and backslashes themselves are never escaped, so an r-value
    // ending in one would swallow the delimiter that follows it.
    static bool canCarryRValue(std::string_view rvalue);

    // What splitting raises for an empty text or one starting with '='.
    [[noreturn]] static void throwMissingLValue();

    static void removeRValueEscapeCharacters(std::string &rvalue);
    // Appends the unescaped form of a raw r-value to out.
    static void appendUnescapedRValue(std::string_view rawRValue, std::string &out);
    // Writes the unescaped form of a raw r-value to out, which has room for
    // rawRValue.size() characters, and returns how many it wrote. out may also be where
    // rawRValue begins (unescaping in place).
    static std::size_t unescapeRValue(std::string_view rawRValue, char *out);

private:
    std::string m_rawContent;
};

} // namespace vxprotocol
