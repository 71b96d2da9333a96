#pragma once

#include <string>

namespace vxproject {

// Whether the project version `a` comes before `b`: numerically as dotted versions of up to
// four numbers when both texts begin with a number, otherwise byte-wise (unsigned bytes, a
// prefix first). Versions that compare equal are not ordered.
//
// Texts from a server can mix both kinds, and then the order is not transitive ("+50" is
// after "10" numerically, yet byte-wise "+50" < "," < "10"), so it must not be handed to a
// sorting algorithm; isVersionBefore only ever compares two texts.
bool isVersionBefore(const std::string &a, const std::string &b);

} // namespace vxproject
