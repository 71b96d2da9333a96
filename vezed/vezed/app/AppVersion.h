/*
 * Compile-time version numbers, their dotted text, and the maker's name and contact that the
 * version line prints.
 */
#pragma once

namespace vezed {

inline constexpr int VEZED_VERSION_MAJOR = 5;
inline constexpr int VEZED_VERSION_MINOR = 1;
inline constexpr int VEZED_VERSION_PATCH = 2;
inline constexpr int VEZED_VERSION_BUILD = 1533;
inline constexpr const char *VEZED_VERSION_TEXT = "5.1.2.1533";

inline constexpr const char *VEZED_MAKER_NAME = "VeZED Automation";
inline constexpr const char *VEZED_MAKER_CONTACT = "<support@vezed.invalid>";

} // namespace vezed
