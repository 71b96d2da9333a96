#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vezedsoak {

// The panel's variables are "Soak.V0000" to "Soak.V9999": the server's tap, the log and the
// elements all find a write's place by the number in its name.
std::string soakVariableName(std::size_t index);
std::optional<std::size_t> soakVariableIndex(std::string_view name);

// The operator signs in as this user; the server asks for credentials on every exchange.
inline constexpr const char *SOAK_USER = "op";
inline constexpr const char *SOAK_PASSWORD = "soak-secret";

} // namespace vezedsoak
