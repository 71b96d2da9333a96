#pragma once

#include "PumpModel.h"
#include "SimVariable.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vezudesim {

// Outcome of writing one value.
enum class WriteResult { OK, UNKNOWN, READ_ONLY, BAD_VALUE, OUT_OF_RANGE };

const char *toText(WriteResult result);

// The server's variables, shared by all connections.
class VariableTable {
public:
    VariableTable();

    void add(SimVariable variable);
    // The clock and the pump-and-tank model.
    void addDemoVariables();
    // Where the project descriptors are and the WAN address; a port of 0 leaves the port
    // variable out, as on a server that has none configured.
    void addProjectVariables(const std::string &projectUrls, const std::string &wanHostName, std::uint32_t wanTcpPort);

    bool contains(const std::string &name) const;
    std::vector<std::string> names() const;
    std::optional<vxbase::VariableInfo> describe(const std::string &name) const;
    // The value in the protocol's text form, or nothing for an unknown or unreadable name.
    std::optional<std::string> read(const std::string &name);
    WriteResult write(const std::string &name, const std::string &text);

private:
    void syncModel(); // caller holds m_mutex

    mutable std::mutex m_mutex;
    std::map<std::string, SimVariable> m_variables;
    std::optional<PumpModel> m_pump;
};

} // namespace vezudesim
