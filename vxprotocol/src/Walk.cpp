#include "vxprotocol/Walk.h"

namespace vxprotocol::walkdetail {

bool nextCommandNamed(CommandTokenizer &commands, std::string_view commandName, std::string_view &commandText)
{
    std::string_view command;
    while (commands.next(command)) {
        if (Command::getCommandName(command) == commandName) {
            commandText = command;
            return true;
        }
    }
    return false;
}

std::string_view unescapeInto(std::string_view rawRValue, std::string &scratch)
{
    scratch.clear();
    Expression::appendUnescapedRValue(rawRValue, scratch);
    return scratch;
}

} // namespace vxprotocol::walkdetail
