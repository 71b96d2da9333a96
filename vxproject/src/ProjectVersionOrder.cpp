/*
 * Orders two version texts numerically through common::Version when both parse, and by plain
 * string comparison otherwise.
 */
#include "vxproject/ProjectVersionOrder.h"

#include "common/Exceptions.h"
#include "common/Version.h"

#include <optional>

namespace vxproject {

namespace {

// Only VersionException marks a text as not a version; any other exception passes through.
std::optional<common::Version> readVersion(const std::string &text)
{
    try {
        return common::Version(text);
    } catch (const common::VersionException &) {
        return std::nullopt;
    }
}

} // namespace

bool isVersionBefore(const std::string &a, const std::string &b)
{
    const auto versionA = readVersion(a);
    const auto versionB = readVersion(b);
    if (versionA && versionB) {
        return *versionA < *versionB;
    }
    // std::string compares through char_traits<char>, which compares as unsigned char.
    return a < b;
}

} // namespace vxproject
