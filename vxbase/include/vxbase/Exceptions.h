#pragma once

#include "common/Exceptions.h"

#include <stdexcept>

// The value-type family stands apart from common::Exception: a handler that must see every
// failure of the program catches std::exception.
namespace vxbase {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~Exception() override;
};

class ArgumentException : public Exception {
public:
    using Exception::Exception;
};

class BadTypeException : public Exception {
public:
    using Exception::Exception;
};

class TypeNotFoundException : public Exception {
public:
    using Exception::Exception;
};

class TypeNotSupportedException : public Exception {
public:
    using Exception::Exception;
};

class ValueLexicalCastException : public Exception {
public:
    using Exception::Exception;
};

class TypeMarshallingException : public Exception {
public:
    using Exception::Exception;
};

} // namespace vxbase

// "[line]: file signature text": the value-type library's own message form.
#define VXBASE_THROW(ExceptionType, ...) COMMON_THROW_LINE_FIRST(ExceptionType, __VA_ARGS__)
