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
};

} // namespace vezudesim
