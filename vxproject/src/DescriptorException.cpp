#include "vxproject/DescriptorException.h"

namespace vxproject {

// Out of line so that the type information lives in this library only.
DescriptorException::~DescriptorException() = default;

} // namespace vxproject
