#pragma once

#include "vxprotocol/api/FrameBase.h"

namespace api::v0 {

// The frame view the discovery datagrams use; it checks exactly like FrameBase.
struct Frame : FrameBase {};

} // namespace api::v0
