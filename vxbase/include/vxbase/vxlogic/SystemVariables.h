#pragma once

namespace vxbase::vxlogic {

// Server variables every ze-vezude keeps about itself: where the descriptors of the user
// projects it offers are, and how it is reached from outside its own network.
// Kept as written: docs/kept-texts.md.
inline constexpr const char *SYSVAR_VEZED_PROJECT_URL = "duvoroduv.vezed.project.url";
inline constexpr const char *SYSVAR_WAN_HOSTNAME = "duvoroduv.wan.hostname";
inline constexpr const char *SYSVAR_WAN_TCPPORT = "duvoroduv.wan.tcp.port";

// Separates several descriptor addresses in SYSVAR_VEZED_PROJECT_URL.
inline constexpr const char *VEZED_PROJECT_URLS_DELIMITER = "|";

} // namespace vxbase::vxlogic
