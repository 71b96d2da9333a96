#pragma once

#include <ifaddrs.h>
#include <net/if.h>

#include <string>

namespace vezedtest {

// Names of the interfaces that are up besides loopback; empty inside the private network
// namespace that tests/scripts/run-in-netns makes. Programs that broadcast refuse to run
// unless it is empty, so no query can reach a real network.
inline std::string otherInterfacesUp()
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return "<getifaddrs failed>";
    }
    std::string names;
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        if ((entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0) {
            names += std::string(entry->ifa_name) + " ";
        }
    }
    ::freeifaddrs(list);
    return names;
}

} // namespace vezedtest
