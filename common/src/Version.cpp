/*
 * Parses and prints four-part dotted version numbers.
 */
#include "common/Version.h"

#include "common/Exceptions.h"

#include <cstdio>
#include <ostream>

namespace common {

Version::Version(const std::string &text)
{
    unsigned int numbers[4] = {0, 0, 0, 0};
    const int read = std::sscanf(text.c_str(), "%u.%u.%u.%u", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
    if (read < 1) {
        COMMON_THROW(VersionException, "Not supported version format: ", text);
    }
    m_major = numbers[0];
    m_minor = numbers[1];
    m_third = numbers[2];
    m_fourth = numbers[3];
}

std::string Version::toString() const
{
    return std::to_string(m_major) + "." + std::to_string(m_minor) + "." + std::to_string(m_third) + "." +
           std::to_string(m_fourth);
}

std::ostream &operator<<(std::ostream &out, const Version &version)
{
    return out << version.toString();
}

} // namespace common
