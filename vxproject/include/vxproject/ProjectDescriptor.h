#pragma once

#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace vxproject {

// One `VeZedProject` element of a project descriptor, with the comment already chosen for
// a language. Texts are UTF-8 exactly as the XML reader decoded them (not trimmed).
struct ProjectDescriptorEntry {
    std::string name;
    std::string packageUrl;
    std::string version;
    std::string author;
    std::string creationDT;
    std::string comment;
    // The package's SHA-256 as the optional `Sha256` attribute gives it, lowercased; empty
    // when the entry has none (descriptors from before packages were bound to them).
    std::string sha256;
};

// Reading of the XML project descriptor, a document from a web server, so it can be fuzzed on
// its own. Every failure is a DescriptorException naming `source`, except a project element
// lacking a required attribute, which is the property tree's own bad-path error.
namespace descriptor {

// Element, attribute and version names of the descriptor format (docs/kept-texts.md).
inline constexpr const char *ROOT_ELEMENT = "VeZedProjects";
inline constexpr const char *PROJECT_ELEMENT = "VeZedProject";
inline constexpr const char *COMMENT_ELEMENT = "Comment";
inline constexpr const char *SHA256_ATTRIBUTE = "Sha256";
inline constexpr const char *SUPPORTED_VERSION = "1.0";
// Comments in this language (or untagged) stand in when none matches the wanted language.
inline constexpr const char *FALLBACK_LANGUAGE = "en";
// The XML reader descends recursively, so a hostile document nested deeply enough would
// exhaust the stack; real descriptors are three levels deep.
inline constexpr std::size_t MAX_NESTING_DEPTH = 256;

// An upper bound of the element nesting the reader would build from `xml`: comments, CDATA,
// processing instructions, declarations and quoted attribute values are skipped the way the
// reader skips them, and an element is counted open until its end tag.
std::size_t nestingDepthBound(std::string_view xml);

boost::property_tree::ptree parseText(const std::string &xml, const std::string &source);
boost::property_tree::ptree parseFile(const std::string &filePath, const std::string &source);

// The root element after checking that it is there and carries the supported version.
const boost::property_tree::ptree &getProjects(const boost::property_tree::ptree &document, const std::string &source);

bool isProjectElement(const boost::property_tree::ptree::value_type &child);

ProjectDescriptorEntry readProject(const boost::property_tree::ptree &project, const std::string &language);

std::string chooseComment(const boost::property_tree::ptree &project, const std::string &language);

} // namespace descriptor

} // namespace vxproject
