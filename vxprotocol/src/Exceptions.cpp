#include "vxprotocol/Exceptions.h"

namespace vxprotocol {

// Out of line so that the family's type information lives in this library only.
Exception::~Exception() = default;

} // namespace vxprotocol
