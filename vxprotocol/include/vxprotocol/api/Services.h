#pragma once

namespace api {

// The protocol a service announces in its discovery record when it speaks the framed text
// protocol, and the only version of it the client talks.
inline constexpr const char *SERVICE_VXPROTOCOL = "vxprotocol";
inline constexpr const char *PROTOCOL_VERSION_1_0 = "1.0";

} // namespace api
