#pragma once

#include "vxprotocol/Command.h"
#include "vxprotocol/CommandTokenizer.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vxprotocol {

// The text of one frame: a row of commands, e.g. "get(a;);set(b=1;);".
class Message {
public:
    Message() = default;
    explicit Message(std::string &&rawMessage);
    explicit Message(std::string_view rawMessage);
    explicit Message(const char *rawMessage);
    // Each command's content followed by ';'. Raises common::BadParameterException for an
    // empty list or a command without content.
    explicit Message(const std::vector<Command> &commands);

    const std::string &rawMessage() const { return m_rawMessage; }
    std::string getRawMessage() const { return m_rawMessage; }
    void getRawMessage(std::string &rawMessage) const { rawMessage = m_rawMessage; }
    std::string_view rawMessageView() const { return m_rawMessage; }

    // callback(commandText) -> bool for each command, in order; false stops the walk.
    template <typename Callback>
    requires std::is_invocable_r_v<bool, Callback &, std::string_view>
    static void getCommandViews(std::string_view messageText, Callback &&callback);
    // One Command per command of the text, in order; the vector is cleared first.
    void getCommands(std::vector<Command> &commands) const;

private:
    std::string m_rawMessage;
};

template <typename Callback>
requires std::is_invocable_r_v<bool, Callback &, std::string_view>
void Message::getCommandViews(std::string_view messageText, Callback &&callback)
{
    CommandTokenizer tokenizer(messageText);
    std::string_view command;
    while (tokenizer.next(command)) {
        if (!callback(command)) {
            return;
        }
    }
}

} // namespace vxprotocol
