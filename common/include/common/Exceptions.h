#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace common {

// "[file:line:signature]: text" - the form used by common, vxprotocol and vezed.
std::string makeLocatedMessage(std::string_view file, unsigned line, std::string_view function, std::string_view text);

// "[line]: file signature text" - the form used by the value-type library.
std::string makeLineFirstMessage(std::string_view file, unsigned line, std::string_view function,
                                 std::string_view text);

// Joins any streamable values into one text; lets throw sites read like a sentence.
template <typename... Parts>
std::string concatText(const Parts &...parts)
{
    if constexpr (sizeof...(Parts) == 1 && (std::is_convertible_v<const Parts &, std::string_view> && ...)) {
        return std::string(std::string_view(parts...));
    } else {
        std::ostringstream out;
        (out << ... << parts);
        return std::move(out).str();
    }
}

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommunicationException : public Exception {
public:
    using Exception::Exception;
};

class ConnectionException : public CommunicationException {
public:
    using CommunicationException::CommunicationException;
};

class SendException : public CommunicationException {
public:
    using CommunicationException::CommunicationException;
};

class ReceiveException : public CommunicationException {
public:
    using CommunicationException::CommunicationException;
};

class BadParameterException : public Exception {
public:
    using Exception::Exception;
};

class OutOfRangeException : public Exception {
public:
    using Exception::Exception;
};

class VersionException : public Exception {
public:
    using Exception::Exception;
};

namespace utils {

class CurlException : public Exception {
public:
    using Exception::Exception;
};

class FileDownloadException : public Exception {
public:
    using Exception::Exception;
};

class ZipUnpackerException : public Exception {
public:
    using Exception::Exception;
};

// The archive's content goes beyond the size the unpack was allowed.
class ZipUnpackerSizeException : public ZipUnpackerException {
public:
    using ZipUnpackerException::ZipUnpackerException;
};

class CryptoException : public Exception {
public:
    using Exception::Exception;
};

class MinisignFormatException : public Exception {
public:
    using Exception::Exception;
};

} // namespace utils

namespace helpers {

class GetProcessMemoryException : public Exception {
public:
    using Exception::Exception;
};

class ProgressDetectorException : public Exception {
public:
    using Exception::Exception;
};

} // namespace helpers

namespace network {

class SocketInfoException : public Exception {
public:
    using Exception::Exception;
};

class NetworkInterfacesException : public Exception {
public:
    using Exception::Exception;
};

} // namespace network

} // namespace common

// The throw site's own file, line and full signature go in front of the text, so a log line
// names the failing place without a stack trace. A macro is needed: clang 14 with libstdc++
// has no std::source_location.
#define COMMON_THROW(ExceptionType, ...)                                                                               \
    throw ExceptionType(::common::makeLocatedMessage(__FILE__, static_cast<unsigned>(__LINE__),                        \
                                                     static_cast<const char *>(__PRETTY_FUNCTION__),                   \
                                                     ::common::concatText(__VA_ARGS__)))

#define COMMON_THROW_LINE_FIRST(ExceptionType, ...)                                                                    \
    throw ExceptionType(::common::makeLineFirstMessage(__FILE__, static_cast<unsigned>(__LINE__),                      \
                                                       static_cast<const char *>(__PRETTY_FUNCTION__),                 \
                                                       ::common::concatText(__VA_ARGS__)))
