/*
 * Formats the text of a located message in two layouts, file first or line first; both only join
 * their four parts with fixed separators.
 */
#include "common/Exceptions.h"

namespace common {

std::string makeLocatedMessage(std::string_view file, unsigned line, std::string_view function, std::string_view text)
{
    std::string message;
    const std::string lineText = std::to_string(line);
    // Six is the count of separator characters added around the parts, e.g. ("a.cpp", 12, "f",
    // "boom") gives "[a.cpp:12:f]: boom".
    message.reserve(file.size() + lineText.size() + function.size() + text.size() + 6);
    message.append("[").append(file).append(":").append(lineText).append(":").append(function).append("]: ");
    message.append(text);
    return message;
}

std::string makeLineFirstMessage(std::string_view file, unsigned line, std::string_view function, std::string_view text)
{
    std::string message;
    const std::string lineText = std::to_string(line);
    message.reserve(file.size() + lineText.size() + function.size() + text.size() + 6);
    // The same parts, line first: "[12]: a.cpp f boom".
    message.append("[").append(lineText).append("]: ").append(file).append(" ").append(function).append(" ");
    message.append(text);
    return message;
}

} // namespace common
