// The baseline of bench_cli_get: the least a program needs to read one variable from a server
// with the protocol library alone. One "get" exchange over a fresh connection, as vezed-cli
// makes it, and the value printed.
//   minimal_get HOST PORT NAME
#include "vxprotocol/Command.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Transmission.h"
#include "vxprotocol/Walk.h"

#include "common/Log.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: minimal_get HOST PORT NAME\n";
        return 2;
    }
    // As vezed-cli runs by default: no record is written anywhere.
    common::Log::setSink(common::LogSink::None);
    common::Log::setThreshold(common::LogLevel::Critical);
    const std::string name = argv[3];
    try {
        const std::vector<vxprotocol::Command> query{vxprotocol::Command(
            std::vector<vxprotocol::Expression>{vxprotocol::Expression(name, std::nullopt)}, vxprotocol::CMD_NAME_GET)};
        std::vector<vxprotocol::Command> response;
        vxprotocol::Frame frame;
        vxprotocol::exchange(argv[1], argv[2], std::chrono::milliseconds(2000), query, response, frame);
        std::optional<std::string> value;
        for (const vxprotocol::Command &command : response) {
            vxprotocol::walkThroughExpressions(command.content(), vxprotocol::CMD_NAME_GET_RESP,
                                               [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                                                   if (lvalue == name && !value) {
                                                       value = std::string(rvalue);
                                                   }
                                                   return true;
                                               });
        }
        if (!value) {
            std::cerr << name << ": not in the answer\n";
            return 5;
        }
        std::cout << name << ' ' << *value << '\n';
        return 0;
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
