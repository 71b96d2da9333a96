#pragma once

#include <string>

namespace startupbench {

// A working directory as an operator leaves it after the settings wizard: a profile whose
// project (the build's demo project) is downloaded and installed, and the settings naming that
// profile, prepared by the demo preparer against an update server in this process. The
// profile's server is 127.0.0.1 on a port nothing listens on, with discovery off, and the
// update server is gone once the directory is ready: the program under test finds no server,
// so what is timed is its own start-up, never a network exchange.
class ReferenceProjectDirectory {
public:
    // Everything lives below base: the working directory, the published update tree, logs.
    explicit ReferenceProjectDirectory(std::string base);

    // Runs the demo preparer; on failure error() says why.
    bool prepare(const std::string &demoPreparer, const std::string &updateTree);

    const std::string &workingDirectory() const { return m_workingDirectory; }
    const std::string &error() const { return m_error; }

private:
    bool publishUpdateTree(const std::string &from, int port);

    std::string m_base;
    std::string m_workingDirectory;
    std::string m_publishedTree;
    std::string m_error;
};

} // namespace startupbench
