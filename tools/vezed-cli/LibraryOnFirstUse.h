#pragma once

#include <mutex>
#include <string>

namespace vezedcli {

// A shared library the program opens at the first call of one of its functions rather than at
// its start: what most runs never call costs them nothing (libcurl and minizip are loaded the
// same way by common). The functions themselves are defined in the program under their own
// names (CryptoOnFirstUse.cpp, SqliteOnFirstUse.cpp), so the libraries' callers stay as they
// are, and each forwards with callOnFirstUse. Thread-safe.
class LibraryOnFirstUse {
public:
    explicit LibraryOnFirstUse(const char *fileName);

    // The library's function `name`, the library opened at the first call and kept. Throws
    // std::runtime_error when the library or the function is missing.
    void *function(const char *name);

private:
    const char *m_fileName;
    std::mutex m_mutex;
    void *m_handle = nullptr;
};

// Calls the library's own `Declared` (the function the program defines in its place, whose
// declaration gives the type), looked up once.
template <auto Declared, typename... Arguments>
auto callOnFirstUse(LibraryOnFirstUse &library, const char *name, Arguments... arguments)
{
    using Function = decltype(Declared);
    static const Function real = reinterpret_cast<Function>(library.function(name));
    return real(arguments...);
}

} // namespace vezedcli
