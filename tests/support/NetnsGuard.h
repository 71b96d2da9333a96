#pragma once

#include <gtest/gtest.h>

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

// For ASSERT_TRUE at the start of every test that broadcasts: the failure names the other
// interfaces and says how the program is meant to be started.
inline ::testing::AssertionResult onlyLoopbackUp()
{
    const std::string others = otherInterfacesUp();
    if (others.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "refusing to broadcast: interfaces up besides loopback: " << others
                                         << "; run this program through tests/scripts/run-in-netns";
}

} // namespace vezedtest
