/*
 * Compiles the pattern anew on each call and searches the text for a match anywhere in it.
 */
#include "TextPattern.h"

#include <regex>

namespace clitest {

bool containsPattern(const std::string &text, const std::string &pattern)
{
    return std::regex_search(text, std::regex(pattern));
}

} // namespace clitest
