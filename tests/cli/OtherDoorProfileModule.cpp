// A profile module as a build with another door between program and module would leave it:
// a library with an entry under another name, which the program must refuse, never call.
#include <cstddef>

extern "C" __attribute__((visibility("default"))) int vezed_cli_read_profile_0(const char *, void *)
{
    return 0;
}
