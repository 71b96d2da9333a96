#pragma once

#include "RequestHandler.h"
#include "SimVariable.h"
#include "UpdateFaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vezudesim {

// A service of another protocol that discovery answers announce besides the protocol
// service; nothing listens on its port.
struct SimService {
    std::string protocol;
    std::string version;
    std::uint16_t port = 0;
};

struct SimUser {
    std::string name;
    std::string password;
    bool read = true;
    bool write = true;
};

// Everything a simulator instance serves. Read from a JSON file:
// {
//   "listen": "127.0.0.1", "port": 3001,
//   "credentials": "required" | "disabled" | "unknown",
//   "users": [{"name": "op", "password": "secret", "read": true, "write": false}],
//   "demo": true,
//   "project": {"urls": "http://127.0.0.1:8080/projects/demo.xml", "wanHost": "", "wanPort": 3001},
//   "extraServices": [{"protocol": "opcua", "version": "1.0", "port": 4840}],
//   "variables": [{"name": "Temp1", "type": "T_INT", "rd": true, "wr": true, "min": "0", "max": "100",
//                  "default": "20", "group": "hall", "flags": 0}],
//   "discovery": {"port": 2005, "name": "ze-vezude", "type": "vezude-sim", "version": "5.1.2", "uid": ""},
//   "update": {"root": "/srv/update", "port": 8080}
// }
// The project and WAN variables are served with the demo variables, or alone when "project"
// names urls or a WAN host; a "wanPort" of 0 leaves the port variable out. Every key is optional; "credentials"
// defaults to "required" when users are listed, else "unknown" (a server without the command).
struct SimConfig {
    std::string listen = "127.0.0.1";
    std::uint16_t port = 3001;
    std::optional<CredentialsMode> credentials;
    std::vector<SimUser> users;
    bool demo = true;
    std::string projectUrls;
    std::string wanHost;
    std::uint32_t wanPort = 3001;
    std::vector<SimService> extraServices;
    std::vector<SimVariable> variables;
    // Discovery answers: the UDP query port (0: no answers) and how the application names itself.
    // An empty uid stands for one made from the type, the host name and the process id.
    std::uint16_t discoveryPort = 2005;
    std::string appName = "ze-vezude";
    std::string appType = "vezude-sim";
    std::string appVersion = "5.1.2";
    std::string uid;
    // Update server: static files under this directory over HTTP (empty: no update server),
    // on the listen address; port 0 picks a free one.
    std::string updateRoot;
    std::uint16_t updatePort = 8080;
    UpdateFaults updateFaults;

    bool servesProjectVariables() const { return demo || !projectUrls.empty() || !wanHost.empty(); }

    CredentialsMode credentialsMode() const
    {
        return credentials.value_or(users.empty() ? CredentialsMode::UNKNOWN : CredentialsMode::REQUIRED);
    }
};

// Throws std::runtime_error with the offending key for anything it cannot use.
SimConfig loadSimConfig(const std::string &path);
SimConfig parseSimConfig(const std::string &json);

CredentialsMode parseCredentialsMode(const std::string &text);
// "name:password" or "name:password:rw" (r, w, rw or - for the rights).
SimUser parseUser(const std::string &text);
// "protocol:version:port".
SimService parseService(const std::string &text);

} // namespace vezudesim
