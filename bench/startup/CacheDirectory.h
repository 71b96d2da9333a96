#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace startupbench {

// The files below a QML disk cache directory and when each was last written: a start that
// compiled its pages into the cache adds files, one that read them leaves the set as it was.
class CacheDirectory {
public:
    using Files = std::map<std::string, std::filesystem::file_time_type>;

    explicit CacheDirectory(std::string root) : m_root(std::move(root)) {}

    // Compiled units only (.qmlc, .jsc); an absent directory holds none.
    Files compiledUnits() const;

private:
    std::string m_root;
};

} // namespace startupbench
