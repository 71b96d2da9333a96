/*
 * Declares the protocol library's exception hierarchy: one base deriving from common::Exception,
 * and subclasses for particular problems in this and nested namespaces. Each subclass inherits the
 * base constructors, so it can be caught on its own or together with the others through the base.
 */
#pragma once

#include "common/Exceptions.h"

namespace vxprotocol {

class Exception : public common::Exception {
public:
    using common::Exception::Exception;
    ~Exception() override;
};

class VxExpressionCorruptedException : public Exception {
public:
    using Exception::Exception;
};

class VxCommandCorruptedException : public Exception {
public:
    using Exception::Exception;
};

class VxMessageCorruptedException : public Exception {
public:
    using Exception::Exception;
};

// VxFrameTooLongException derives from this class, so a handler for corrupted frames also catches
// frames that announce too much payload.
class VxFrameCorruptedException : public Exception {
public:
    using Exception::Exception;
};

// A received header announces more payload than the frame accepts.
class VxFrameTooLongException : public VxFrameCorruptedException {
public:
    using VxFrameCorruptedException::VxFrameCorruptedException;
};

class VxFrameReceiverException : public Exception {
public:
    using Exception::Exception;
};

namespace v2 {

class FrameException : public Exception {
public:
    using Exception::Exception;
};

} // namespace v2

namespace utils {

class CrException : public Exception {
public:
    using Exception::Exception;
};

} // namespace utils

namespace parsers {

class DescribeParserException : public Exception {
public:
    using Exception::Exception;
};

} // namespace parsers

} // namespace vxprotocol
