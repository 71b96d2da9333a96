#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace common {

// A dotted version of up to four numbers ("5.1.2.1533"); numbers missing from the text are 0.
class Version {
public:
    // Reads as many leading numbers as fit "%u.%u.%u.%u"; throws VersionException when not
    // even the first number can be read.
    explicit Version(const std::string &text);

    std::uint32_t getMajor() const { return m_major; }
    std::uint32_t getMinor() const { return m_minor; }
    std::uint32_t getThird() const { return m_third; }
    std::uint32_t getFourth() const { return m_fourth; }

    // Always all four numbers, e.g. "5.1.0.0" for a version read from "5.1".
    std::string toString() const;

    // Field by field in declaration order: major first, fourth last.
    auto operator<=>(const Version &) const = default;
    bool operator==(const Version &) const = default;

private:
    std::uint32_t m_major = 0;
    std::uint32_t m_minor = 0;
    std::uint32_t m_third = 0;
    std::uint32_t m_fourth = 0;
};

std::ostream &operator<<(std::ostream &out, const Version &version);

} // namespace common
