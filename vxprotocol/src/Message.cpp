/*
 * Holds a message as raw text and converts between that text and commands. The commands
 * constructor joins each command's content with a delimiter after every one, and getCommands
 * splits the text back with the tokenizer.
 */
#include "vxprotocol/Message.h"

#include "common/Exceptions.h"
#include "vxprotocol/CommandTokenizer.h"
#include "vxprotocol/Protocol.h"

#include <utility>

namespace vxprotocol {

Message::Message(std::string &&rawMessage) : m_rawMessage(std::move(rawMessage)) {}

Message::Message(std::string_view rawMessage) : m_rawMessage(rawMessage) {}

// A null pointer gives an empty message.
Message::Message(const char *rawMessage)
    : m_rawMessage(rawMessage == nullptr ? std::string_view() : std::string_view(rawMessage))
{
}

Message::Message(const std::vector<Command> &commands)
{
    if (commands.empty()) {
        COMMON_THROW(common::BadParameterException, "no commands found");
    }
    // Every command is checked before anything is written, so a bad one leaves no half-built text.
    // Contents of 5 and 3 bytes with a delimiter of d bytes reserve 8 + 2d.
    std::size_t size = 0;
    for (const Command &command : commands) {
        if (command.getContentSize() == 0) {
            COMMON_THROW(common::BadParameterException, "command content is empty");
        }
        command.name(); // raises for a command without a name
        size += command.getContentSize() + COMMAND_DELIMITER.size();
    }
    m_rawMessage.reserve(size);
    for (const Command &command : commands) {
        m_rawMessage.append(command.content());
        m_rawMessage.append(COMMAND_DELIMITER);
    }
}

void Message::getCommands(std::vector<Command> &commands) const
{
    // Earlier contents of commands are dropped, and each token is copied into its own string.
    commands.clear();
    CommandTokenizer tokenizer(m_rawMessage);
    std::string_view command;
    while (tokenizer.next(command)) {
        commands.emplace_back(std::string(command));
    }
}

} // namespace vxprotocol
