#pragma once

#include "common/Exceptions.h"

namespace vxproject {

// A project descriptor that cannot be read or is not one this reader understands. The text
// begins with the descriptor's source (its URL, or what the caller names it by).
class DescriptorException : public common::Exception {
public:
    using common::Exception::Exception;
    ~DescriptorException() override;
};

} // namespace vxproject
