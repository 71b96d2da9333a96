#pragma once

#include "common/Exceptions.h"

namespace vxrecords {

// The history store could not read or write a day file; the text says which and why.
class HistoryException : public common::Exception {
public:
    using common::Exception::Exception;
};

} // namespace vxrecords
