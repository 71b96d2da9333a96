#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace vezudesim {

// Misbehaviours of the update server, so downloaders can be tried against bad web servers.
struct UpdateFaults {
    // Every request is answered 404, whether the file exists or not.
    bool notFoundAll = false;
    // Request paths answered 404 although the file exists ("/projects/demo.xml"; a missing
    // leading slash, doubled slashes and escapes are read as in a request).
    std::set<std::string> notFoundPaths;
    // Bodies go out without a Content-Length and end when the connection closes.
    bool noContentLength = false;
    // When set, this many body bytes go out (at most the whole file), then nothing for
    // stallFor (zero: until the server stops), then the rest.
    std::optional<std::uint64_t> stallAfterBytes;
    std::chrono::milliseconds stallFor{0};
    // Request paths (read like notFoundPaths) whose body never ends: 200 without a
    // Content-Length whether a file lies there or not, then filler until the client goes away,
    // the server stops or UpdateServer::ENDLESS_BODY_MS have passed.
    std::set<std::string> endlessPaths;
    // Above zero: bodies go out one byte at a time with this pause after each, a transfer that
    // never stalls long enough for an inactivity time-out and yet barely moves.
    std::chrono::milliseconds trickleEvery{0};
};

} // namespace vezudesim
