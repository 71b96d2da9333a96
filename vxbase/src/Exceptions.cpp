#include "vxbase/Exceptions.h"

namespace vxbase {

// Out of line so that the family's type information lives in this library only.
Exception::~Exception() = default;

} // namespace vxbase
