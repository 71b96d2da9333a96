#pragma once

#include <string_view>

// Words of the server protocol: command names, delimiters and the well-known l-values
// the client sends or expects back, kept as servers know them (docs/kept-texts.md).
namespace vxprotocol {

inline constexpr std::string_view CMD_NAME_GET = "get";
inline constexpr std::string_view CMD_NAME_GET_RESP = "get_resp";
inline constexpr std::string_view CMD_NAME_GET_ALL = "get_all";
inline constexpr std::string_view CMD_NAME_SET = "set";
inline constexpr std::string_view CMD_NAME_SET_RESP = "set_resp";
inline constexpr std::string_view CMD_NAME_DESCRIBE = "describe";
inline constexpr std::string_view CMD_NAME_DESCRIBE_ALL = "describe_all";
inline constexpr std::string_view CMD_NAME_DESCRIBE_RESP = "describe_resp";
inline constexpr std::string_view CMD_NAME_CREDENTIALS = "credentials";
inline constexpr std::string_view CMD_NAME_CREDENTIALS_RESP = "credentials_resp";
inline constexpr std::string_view CMD_NAME_ERROR = "error";
inline constexpr std::string_view CMD_NAME_ERRORS = "errors";
inline constexpr std::string_view CMD_NAME_PARAMS = "params";

// Follows every command of a built message.
inline constexpr std::string_view COMMAND_DELIMITER = ";";

inline constexpr std::string_view LVALUE_CREDENTIALS_USERNAME = "username";
inline constexpr std::string_view LVALUE_CREDENTIALS_PASSWORD = "password";
inline constexpr std::string_view LVALUE_ERR_ACCESS_DENIED = "access_denied";
inline constexpr std::string_view LVALUE_ERR_UNAUTHORIZED_ACCESS = "unauthorized_access";
inline constexpr std::string_view LVALUE_ERR_CREDENTIALS_DISABLED = "credentials_disabled";
inline constexpr std::string_view LVALUE_ERR_NO_COMMAND = "no_command";

// Characters with a meaning inside an expression list; an r-value carries them escaped.
inline constexpr char ESCAPE_CHARACTER = '\\';
inline constexpr char EXPRESSION_ASSIGNMENT = '=';
inline constexpr char EXPRESSION_DELIMITER = ';';
inline constexpr char EXPRESSION_LIST_BEGIN = '(';
inline constexpr char EXPRESSION_LIST_END = ')';

// A command name is made of ASCII letters, digits and '_'.
constexpr bool isCommandNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// An l-value additionally allows '.', which separates the parts of a variable name.
constexpr bool isLValueCharacter(char c)
{
    return isCommandNameCharacter(c) || c == '.';
}

// The characters an r-value must escape so that the expression list stays parseable.
constexpr bool isRValueSpecialCharacter(char c)
{
    return c == EXPRESSION_ASSIGNMENT || c == EXPRESSION_LIST_END || c == EXPRESSION_DELIMITER;
}

} // namespace vxprotocol
