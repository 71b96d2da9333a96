#pragma once

#include "vxproject/ProjectDescriptor.h"

#include <string>
#include <vector>

namespace vezedcli {

// The projects of one descriptor for a reader: grouped by name in the order the names first
// appear, and in each group the version the panel would choose first (the highest, the
// last one listed among equals), then the others as the descriptor lists them. Versions are
// not sorted any further: texts that mix numbers and words have no order to sort by.
class ProjectListing {
public:
    struct Entry {
        vxproject::ProjectDescriptorEntry project;
        // The version the panel installs for this name.
        bool newest = false;
    };

    // Reads the descriptor text; throws CliError (communication) when it is no descriptor.
    ProjectListing(const std::string &xml, const std::string &source, const std::string &language);

    const std::vector<Entry> &entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace vezedcli
