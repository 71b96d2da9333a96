/*
 * Parses a project descriptor and orders its projects for display. They are grouped by name in the
 * order the names first appear, and each group lists its newest version first, then the rest in
 * descriptor order.
 */
#include "ProjectListing.h"

#include "CliError.h"
#include "TerminalText.h"

#include "vxproject/ProjectVersionOrder.h"

#include <exception>
#include <map>

namespace vezedcli {

ProjectListing::ProjectListing(const std::string &xml, const std::string &source, const std::string &language)
{
    std::vector<vxproject::ProjectDescriptorEntry> read;
    try {
        const boost::property_tree::ptree document = vxproject::descriptor::parseText(xml, source);
        for (const auto &child : vxproject::descriptor::getProjects(document, source)) {
            if (vxproject::descriptor::isProjectElement(child)) {
                read.push_back(vxproject::descriptor::readProject(child.second, language));
            }
        }
    } catch (const std::exception &e) {
        // Any failure while parsing or reading projects is reported as a communication error.
        throw CliError(ExitCode::COMMUNICATION, "not a usable project descriptor: " + withoutLocation(e.what()));
    }

    // Per name, in order of first appearance: the indexes of its versions and the newest one.
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < read.size(); ++i) {
        // The map finds a name's group, and names keeps the order of first appearance, which the
        // map does not.
        auto [group, added] = groups.try_emplace(read[i].name);
        if (added) {
            names.push_back(read[i].name);
        }
        group->second.push_back(i);
    }
    m_entries.reserve(read.size());
    for (const std::string &name : names) {
        const std::vector<std::size_t> &versions = groups[name];
        // One pass keeping the last maximum, as the panel chooses.
        std::size_t newest = versions.front();
        for (const std::size_t i : versions) {
            // "Not before" also takes equal versions, so the last of equals wins: versions 1.0,
            // 2.0, 2.0 at indexes 0, 1, 2 choose index 2.
            if (!vxproject::isVersionBefore(read[i].version, read[newest].version)) {
                newest = i;
            }
        }
        m_entries.push_back({read[newest], true});
        for (const std::size_t i : versions) {
            if (i != newest) {
                m_entries.push_back({read[i], false});
            }
        }
    }
}

} // namespace vezedcli
