#pragma once

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vezedtest {

// Interfaces this program made itself with addDummyInterface(): they lead nowhere outside the
// private namespace, so broadcasting on them is as safe as on loopback.
inline std::vector<std::string> &ownDummyInterfaces()
{
    static std::vector<std::string> names;
    return names;
}

// Names of the interfaces that are up besides loopback and this program's own dummies; empty inside the private network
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
        const std::vector<std::string> &own = ownDummyInterfaces();
        if ((entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0 &&
            std::find(own.begin(), own.end(), entry->ifa_name) == own.end()) {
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

// Gives the private namespace a second network: an interface `name` that leads nowhere,
// holding `addresses` (each with its prefix, in 192.0.2.0/24). A dummy interface where the
// kernel has them; otherwise a bridge without ports, which leads nowhere either. Refuses unless only loopback (and
// interfaces made here before) are up, so it never touches a real host's interfaces; "ip link add" fails for a name
// that exists, so no other interface is ever taken for our own.
inline ::testing::AssertionResult addDummyInterface(const std::string &name, const std::vector<std::string> &addresses)
{
    if (::testing::AssertionResult guard = onlyLoopbackUp(); !guard) {
        return guard;
    }
    const auto run = [](const std::string &command) { return std::system((command + " 2>/dev/null").c_str()) == 0; };
    if (run("ip link add " + name + " type dummy")) {
        ownDummyInterfaces().push_back(name);
    } else if (run("ip link add " + name + " type bridge")) {
        ownDummyInterfaces().push_back(name);
    } else {
        return ::testing::AssertionFailure() << "cannot add the interface " << name;
    }
    for (const std::string &address : addresses) {
        if (!run("ip addr add " + address + " dev " + name)) {
            return ::testing::AssertionFailure() << "cannot give " << name << " the address " << address;
        }
    }
    if (!run("ip link set " + name + " up")) {
        return ::testing::AssertionFailure() << "cannot bring " << name << " up";
    }
    return ::testing::AssertionSuccess();
}

} // namespace vezedtest
