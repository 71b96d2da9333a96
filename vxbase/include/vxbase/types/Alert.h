#pragma once

// The value of a T_ALERT variable: a notification with its method,
// recipient, text, identifier and priority, travelling as one line of JSON such as
//   {"nm":"NM_SMS","rcp":"op","txt":"Pump 2 stopped","uuid":"a1","prio":"2"}

#include "vxbase/types/NotificationMethod.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace vxbase::types {

class Alert {
public:
    static constexpr std::uint32_t DEFAULT_PRIORITY = 0xFFFFFFFFu;

    // NM_UNKNOWN, empty strings, priority 4294967295.
    Alert() = default;
    Alert(NotificationMethod method, std::string recipient, std::string text, std::string uuid, std::uint32_t priority);

    // Parses the text form. Throws TypeMarshallingException "unable to find mandatory item:
    // <key> in string describing Alert variable: <text>" for the first missing key of "nm",
    // "rcp", "txt", "uuid", "prio"; ArgumentException "Unknown string: <name>" for an
    // unknown method; TypeMarshallingException "Can not create Alert variable from string:
    // <text>. Caught exception: <what>" for JSON errors and a "prio" that is not an
    // unsigned number. Keys other than the five are ignored.
    explicit Alert(const std::string &text);

    // Compact JSON, keys "nm", "rcp", "txt", "uuid", "prio" in this order, every value a
    // JSON string, no trailing line end. Throws ArgumentException "Unknown item: N" for an
    // invalid method.
    std::string toString() const;

    NotificationMethod getMethod() const noexcept { return m_method; }
    const std::string &getRecipient() const noexcept { return m_recipient; }
    const std::string &getText() const noexcept { return m_text; }
    const std::string &getUuid() const noexcept { return m_uuid; }
    std::uint32_t getPriority() const noexcept { return m_priority; }

    // Method, uuid, text, recipient and priority all equal.
    friend bool operator==(const Alert &a, const Alert &b) noexcept;

private:
    NotificationMethod m_method = NM_UNKNOWN;
    std::string m_recipient;
    std::string m_text;
    std::string m_uuid;
    std::uint32_t m_priority = DEFAULT_PRIORITY;
};

// Writes toString().
std::ostream &operator<<(std::ostream &out, const Alert &alert);
// Reads one whitespace-delimited word and parses it (its errors pass through); a stream
// without a word fails as usual and leaves `alert` unchanged.
std::istream &operator>>(std::istream &in, Alert &alert);

} // namespace vxbase::types
