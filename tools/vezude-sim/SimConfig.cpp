/*
 * Builds a SimConfig from JSON text or a file: it starts from SimConfig's defaults, replaces only
 * the keys present, and turns every wrong type, range or form into a std::runtime_error naming the
 * key. The variables list becomes vxbase variable descriptions with initial values taken from
 * their defaults. parseCredentialsMode, parseUser and parseService read the same settings from
 * short text forms.
 */
#include "SimConfig.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Expression.h"

#include "vxbase/Exceptions.h"

#include <boost/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vezudesim {

namespace json = boost::json;

namespace {

// A missing key gives the fallback; a present key of any other type, JSON null included, throws.
std::string stringAt(const json::object &object, const char *key, const std::string &fallback)
{
    const json::value *value = object.if_contains(key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_string()) {
        throw std::runtime_error(std::string("\"") + key + "\" must be a string");
    }
    return std::string(value->get_string());
}

// Accepts true/false or an integer, where 0 is false and any other integer true; strings and
// fractional numbers throw.
bool boolAt(const json::object &object, const char *key, bool fallback)
{
    const json::value *value = object.if_contains(key);
    if (value == nullptr) {
        return fallback;
    }
    if (value->is_bool()) {
        return value->get_bool();
    }
    if (value->is_int64()) {
        return value->get_int64() != 0;
    }
    throw std::runtime_error(std::string("\"") + key + "\" must be true or false");
}

std::uint64_t unsignedAt(const json::object &object, const char *key, std::uint64_t fallback, std::uint64_t max)
{
    const json::value *value = object.if_contains(key);
    if (value == nullptr) {
        return fallback;
    }
    if (value->is_int64() && value->get_int64() >= 0 && static_cast<std::uint64_t>(value->get_int64()) <= max) {
        return static_cast<std::uint64_t>(value->get_int64());
    }
    throw std::runtime_error(std::string("\"") + key + "\" must be a number from 0 to " + std::to_string(max));
}

SimVariable parseVariable(const json::object &object)
{
    const std::string name = stringAt(object, "name", "");
    // Names travel as l-values: refuse what no client could ask for.
    try {
        vxprotocol::Expression check(name, std::nullopt);
    } catch (const vxprotocol::Exception &) {
        throw std::runtime_error("variable name \"" + name + "\" may hold only letters, digits, '.' and '_'");
    }
    if (name.empty()) {
        throw std::runtime_error("a variable without \"name\"");
    }
    try {
        // Absent keys stay nullopt, so they differ from an empty string; present ones must be
        // strings.
        const auto optionalText = [&](const char *key) -> vxbase::OptionalStringValue {
            if (object.if_contains(key) == nullptr) {
                return std::nullopt;
            }
            return stringAt(object, key, "");
        };
        // Both rights default to true, and each fills two arguments of makeVariableInfo.
        const bool rd = boolAt(object, "rd", true);
        const bool wr = boolAt(object, "wr", true);
        const auto defaultText = optionalText("default");
        vxbase::VariableInfo info = vxbase::makeVariableInfo(
            name, stringAt(object, "type", "T_INT"), rd, wr, rd, wr, optionalText("min"), optionalText("max"),
            defaultText, stringAt(object, "group", ""), false,
            static_cast<vxbase::VariableInfoFlags>(unsignedAt(object, "flags", 0, UINT32_MAX)));
        // The initial value is the default text read with the variable's type; vxbase errors here
        // and above are rethrown with the variable's name.
        const vxbase::Variant initial = vxbase::getVariantFromString(info.getType(), defaultText);
        return SimVariable{std::move(info), initial, {}, nullptr};
    } catch (const vxbase::Exception &e) {
        throw std::runtime_error("variable \"" + name + "\": " + e.what());
    }
}

} // namespace

// Matches exactly, lower case only; anything else throws.
CredentialsMode parseCredentialsMode(const std::string &text)
{
    if (text == "required") {
        return CredentialsMode::REQUIRED;
    }
    if (text == "disabled") {
        return CredentialsMode::DISABLED;
    }
    if (text == "unknown") {
        return CredentialsMode::UNKNOWN;
    }
    throw std::runtime_error("credentials mode must be required, disabled or unknown, not \"" + text + "\"");
}

// Splits at the first two colons: "op:pw:r" gives read only, "op:pw:-" or "op:pw:" gives neither
// right, and "op:pw" leaves the rights at SimUser's defaults. An empty name throws, an empty
// password does not, and the password cannot hold a colon, since a second one starts the rights.
SimUser parseUser(const std::string &text)
{
    const auto first = text.find(':');
    if (first == std::string::npos || first == 0) {
        throw std::runtime_error("user must be given as name:password[:rights], not \"" + text + "\"");
    }
    SimUser user;
    user.name = text.substr(0, first);
    const auto second = text.find(':', first + 1);
    // With "op:pw:rw", first is 2 and second is 5, so the password is the 2 characters from index
    // 3.
    user.password = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos) {
        const std::string rights = text.substr(second + 1);
        // Rights may repeat letters ("rrw" is read and write); any other character, a further
        // colon included, throws.
        if (rights.find_first_not_of("rw-") != std::string::npos) {
            throw std::runtime_error("user rights are r, w, rw or -, not \"" + rights + "\"");
        }
        user.read = rights.find('r') != std::string::npos;
        user.write = rights.find('w') != std::string::npos;
    }
    return user;
}

// "web:1:8080" gives protocol web, version 1, port 8080; an empty protocol throws, an empty
// version does not, and a third colon lands in the port and fails its digit check.
SimService parseService(const std::string &text)
{
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
    if (first == 0 || second == std::string::npos) {
        throw std::runtime_error("an extra service must be given as protocol:version:port, not \"" + text + "\"");
    }
    const std::string port = text.substr(second + 1);
    // Allowing at most five digits keeps stoul within range before it is compared with 65535.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(port) > 65535) {
        throw std::runtime_error("the port of an extra service must be a number up to 65535, not \"" + port + "\"");
    }
    return SimService{text.substr(0, first), text.substr(first + 1, second - first - 1),
                      static_cast<std::uint16_t>(std::stoul(port))};
}

SimConfig parseSimConfig(const std::string &text)
{
    boost::system::error_code ec;
    // Parses with an error code, so syntax errors surface as runtime_error with the parser's
    // message; an empty file fails here too.
    const json::value parsed = json::parse(text, ec);
    if (ec || !parsed.is_object()) {
        throw std::runtime_error("configuration is no JSON object" + (ec ? ": " + ec.message() : std::string()));
    }
    const json::object &root = parsed.get_object();
    SimConfig config;
    config.listen = stringAt(root, "listen", config.listen);
    config.port = static_cast<std::uint16_t>(unsignedAt(root, "port", config.port, 65535));
    // credentials keeps its default when the key is absent; when present, it must be one of the
    // three mode words.
    if (root.if_contains("credentials") != nullptr) {
        config.credentials = parseCredentialsMode(stringAt(root, "credentials", ""));
    }
    config.demo = boolAt(root, "demo", config.demo);
    if (const json::value *users = root.if_contains("users")) {
        if (!users->is_array()) {
            throw std::runtime_error("\"users\" must be a list");
        }
        for (const json::value &entry : users->get_array()) {
            if (!entry.is_object()) {
                throw std::runtime_error("each user must be an object");
            }
            const json::object &user = entry.get_object();
            // Users from JSON default to both rights and to an empty name or password; neither is
            // checked here.
            config.users.push_back(SimUser{stringAt(user, "name", ""), stringAt(user, "password", ""),
                                           boolAt(user, "read", true), boolAt(user, "write", true)});
        }
    }
    if (const json::value *project = root.if_contains("project")) {
        if (!project->is_object()) {
            throw std::runtime_error("\"project\" must be an object");
        }
        // Unlike discovery and update, these fall back to fixed values ("" and 3001), not to what
        // config already held.
        config.projectUrls = stringAt(project->get_object(), "urls", "");
        config.wanHost = stringAt(project->get_object(), "wanHost", "");
        config.wanPort = static_cast<std::uint32_t>(unsignedAt(project->get_object(), "wanPort", 3001, UINT32_MAX));
    }
    if (const json::value *services = root.if_contains("extraServices")) {
        if (!services->is_array()) {
            throw std::runtime_error("\"extraServices\" must be a list");
        }
        for (const json::value &entry : services->get_array()) {
            if (!entry.is_object()) {
                throw std::runtime_error("each extra service must be an object");
            }
            const json::object &service = entry.get_object();
            // Here an empty protocol or version is accepted, and a missing port is 0.
            config.extraServices.push_back(
                SimService{stringAt(service, "protocol", ""), stringAt(service, "version", ""),
                           static_cast<std::uint16_t>(unsignedAt(service, "port", 0, 65535))});
        }
    }
    if (const json::value *discovery = root.if_contains("discovery")) {
        if (!discovery->is_object()) {
            throw std::runtime_error("\"discovery\" must be an object");
        }
        const json::object &settings = discovery->get_object();
        // Each discovery and update setting falls back to the value already in config.
        config.discoveryPort = static_cast<std::uint16_t>(unsignedAt(settings, "port", config.discoveryPort, 65535));
        config.appName = stringAt(settings, "name", config.appName);
        config.appType = stringAt(settings, "type", config.appType);
        config.appVersion = stringAt(settings, "version", config.appVersion);
        config.uid = stringAt(settings, "uid", config.uid);
    }
    if (const json::value *update = root.if_contains("update")) {
        if (!update->is_object()) {
            throw std::runtime_error("\"update\" must be an object");
        }
        config.updateRoot = stringAt(update->get_object(), "root", config.updateRoot);
        config.updatePort =
            static_cast<std::uint16_t>(unsignedAt(update->get_object(), "port", config.updatePort, 65535));
    }
    if (const json::value *variables = root.if_contains("variables")) {
        if (!variables->is_array()) {
            throw std::runtime_error("\"variables\" must be a list");
        }
        // Order is kept, and the first bad entry aborts the whole parse.
        for (const json::value &entry : variables->get_array()) {
            if (!entry.is_object()) {
                throw std::runtime_error("each variable must be an object");
            }
            config.variables.push_back(parseVariable(entry.get_object()));
        }
    }
    return config;
}

SimConfig loadSimConfig(const std::string &path)
{
    // The whole file is read into memory and parsed as one text.
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read configuration file " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseSimConfig(text.str());
}

} // namespace vezudesim
