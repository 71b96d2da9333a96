// Project descriptors come from whatever web server a profile or a discovered service names.
// Whatever the bytes, reading one either yields projects or fails with the descriptor's own
// exceptions, and the version order stays irreflexive and asymmetric for any pair of texts.
#include "vxproject/DescriptorException.h"
#include "vxproject/ProjectDescriptor.h"
#include "vxproject/ProjectVersionOrder.h"

#include <boost/property_tree/exceptions.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

void checkVersionOrder(const std::vector<std::string> &versions)
{
    for (const auto &a : versions) {
        require(!vxproject::isVersionBefore(a, a));
        for (const auto &b : versions) {
            require(!(vxproject::isVersionBefore(a, b) && vxproject::isVersionBefore(b, a)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    namespace descriptor = vxproject::descriptor;
    const std::string xml(reinterpret_cast<const char *>(data), size);
    const std::string source = "fuzz";
    try {
        const auto document = descriptor::parseText(xml, source);
        const auto &projects = descriptor::getProjects(document, source);
        std::vector<std::string> versions;
        for (const auto &child : projects) {
            if (!descriptor::isProjectElement(child)) {
                continue;
            }
            try {
                versions.push_back(descriptor::readProject(child.second, "pl").version);
            } catch (const boost::property_tree::ptree_bad_path &) {
                // a project without a required attribute: the loader's caller sees this
            }
        }
        checkVersionOrder(versions);
    } catch (const vxproject::DescriptorException &e) {
        require(std::string(e.what()).find("]: fuzz - ") != std::string::npos);
    }
    return 0;
}
