#pragma once

#include "common/Exceptions.h"

namespace vxrecords {

// The journal could not be read or a record could not be made durable; the text says which
// file and why.
class JournalException : public common::Exception {
public:
    using common::Exception::Exception;
};

} // namespace vxrecords
