#pragma once

#include <link.h>

#include <string>

namespace vezedtest {

// Whether a library whose path holds `fragment` (such as "/libcurl") is mapped into this process.
inline bool libraryIsMapped(const std::string &fragment)
{
    struct Search {
        const std::string &fragment;
        bool found = false;
    } search{fragment};
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (info->dlpi_name != nullptr && std::string(info->dlpi_name).find(s->fragment) != std::string::npos) {
                s->found = true;
            }
            return 0;
        },
        &search);
    return search.found;
}

} // namespace vezedtest
