#pragma once

#include "common/StoppedException.h"

#include <memory>
#include <string>

struct addrinfo;

namespace common::network {

struct AddrInfoDeleter {
    void operator()(addrinfo *list) const;
};

using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// What the resolver said: `code` as getaddrinfo returns it (0, or an EAI_ value with errno in
// `systemError` for EAI_SYSTEM) and, on success, the addresses.
struct HostLookupResult {
    int code = 0;
    int systemError = 0;
    AddrInfoList addresses;
};

// getaddrinfo for `host`:`port` with the family, type, protocol and flags of `hints`, bounded
// by `timeout` ms (at least 1). A numeric address is converted on the caller's thread and never
// reaches a name server. A name goes to the system's resolver (hosts file, name servers and
// whatever else the machine is set up to ask, as every other program there resolves it) on a
// thread of its own, while the caller waits in slices of at most 50 ms and looks at `stop`
// (may be null) between them: a name server that never answers costs the caller the time-out
// (ConnectionException) or a slice after the flag is raised (StoppedException), not the
// resolver's own retries. The lookup given up on finishes on its thread and frees what it
// found; at most MAX_UNFINISHED_LOOKUPS run at a time, beyond that a lookup fails at once
// (ConnectionException) rather than leave yet another thread behind.
// The resolver's own failures are no exception: they are returned, for the caller to word.
HostLookupResult lookUpHost(const std::string &host, const std::string &port, const addrinfo &hints, int timeout,
                            const StopFlag *stop = nullptr);

constexpr int MAX_UNFINISHED_LOOKUPS = 8;

// Lookups running on their threads, those given up on included.
int unfinishedHostLookups();

} // namespace common::network
