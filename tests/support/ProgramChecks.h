#pragma once

#include <cstdio>

namespace vezedtest {

namespace detail {

inline int &failures()
{
    static int count = 0;
    return count;
}

} // namespace detail

// One line per check, flushed at once: a program stopped by its time-out or a crash still
// shows how far it got. Returns the condition so that a program can stop at a check that
// the rest depends on.
inline bool check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!condition) {
        ++detail::failures();
    }
    return condition;
}

// Prints the count of failed checks and gives the program's exit code: 0 when all held.
inline int finishChecks()
{
    std::printf("%d failed\n", detail::failures());
    std::fflush(stdout);
    return detail::failures() == 0 ? 0 : 1;
}

} // namespace vezedtest
