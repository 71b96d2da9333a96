/*
 * Reads project descriptor XML, given as text or as a file's bytes, into a Boost property tree and
 * pulls project entries out of it. Both parse functions send the raw text through readXml, which
 * refuses deep nesting before the XML reader runs. They rewrap any std::exception as a
 * DescriptorException prefixed with the source. getProjects then checks the root element and its
 * version. Each child accepted by isProjectElement goes through readProject, which uses
 * chooseComment to pick the comment for a language.
 */
#include "vxproject/ProjectDescriptor.h"

#include "vxproject/DescriptorException.h"

#include "XmlNestingScanner.h"

#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <sstream>

namespace vxproject::descriptor {

namespace pt = boost::property_tree;

namespace {

// The XML reader stores attributes under a "<xmlattr>" child and paths split at '.', so this names
// the root element's Version attribute.
const std::string VERSION_PATH = std::string(ROOT_ELEMENT) + ".<xmlattr>.Version";

// Runs the reader over `xml`; the reader's complaint (or the nesting guard's) is returned
// through the exception so each caller can put its own prefix in front.
pt::ptree readXml(const std::string &xml)
{
    // The bound is taken on the raw text, so an over-deep document never reaches read_xml; the
    // thrown message ends up after the caller's prefix.
    if (nestingDepthBound(xml) > MAX_NESTING_DEPTH) {
        throw std::runtime_error("elements nested deeper than " + std::to_string(MAX_NESTING_DEPTH) + " levels");
    }
    pt::ptree document;
    std::istringstream stream(xml);
    pt::read_xml(stream, document);
    return document;
}

} // namespace

std::size_t nestingDepthBound(std::string_view xml)
{
    return XmlNestingScanner(xml).scan();
}

pt::ptree parseText(const std::string &xml, const std::string &source)
{
    try {
        return readXml(xml);
    } catch (const std::exception &e) {
        COMMON_THROW(DescriptorException, source, " - can not parse xml file: ", e.what());
    }
}

pt::ptree parseFile(const std::string &filePath, const std::string &source)
{
    try {
        // Binary mode hands the reader the file's bytes without newline translation.
        std::ifstream file(filePath, std::ios::binary);
        if (!file) {
            throw std::runtime_error("cannot open file");
        }
        std::ostringstream xml;
        xml << file.rdbuf();
        if (file.bad()) {
            throw std::runtime_error("cannot read file");
        }
        return readXml(xml.str());
    } catch (const std::exception &e) {
        COMMON_THROW(DescriptorException, source, " - can not parse xml file ", filePath, " - ", e.what());
    }
}

const pt::ptree &getProjects(const pt::ptree &document, const std::string &source)
{
    const auto projects = document.get_child_optional(ROOT_ELEMENT);
    if (!projects) {
        COMMON_THROW(DescriptorException, source, " - not found element ", ROOT_ELEMENT, " in xml file content");
    }
    const auto version = document.get_optional<std::string>(VERSION_PATH);
    if (!version) {
        COMMON_THROW(DescriptorException, source, " - not found element ", VERSION_PATH, " in xml file content");
    }
    // The version is compared as text, so "1.00" or " 1.0" is refused.
    if (*version != SUPPORTED_VERSION) {
        COMMON_THROW(DescriptorException, source, " - wrong version: ", *version, ", expected: ", SUPPORTED_VERSION);
    }
    // The returned reference points into document, which must outlive its use.
    return *projects;
}

bool isProjectElement(const pt::ptree::value_type &child)
{
    return child.first == PROJECT_ELEMENT;
}

ProjectDescriptorEntry readProject(const pt::ptree &project, const std::string &language)
{
    ProjectDescriptorEntry entry;
    // A missing attribute makes get throw the property tree's ptree_bad_path, which is not
    // rewrapped here.
    entry.name = project.get<std::string>("<xmlattr>.Name");
    entry.packageUrl = project.get<std::string>("<xmlattr>.PackageUrl");
    entry.version = project.get<std::string>("<xmlattr>.Version");
    entry.author = project.get<std::string>("<xmlattr>.Author");
    entry.creationDT = project.get<std::string>("<xmlattr>.CreationDT");
    entry.comment = chooseComment(project, language);
    entry.sha256 = project.get<std::string>(std::string("<xmlattr>.") + SHA256_ATTRIBUTE, "");
    // Going through unsigned char keeps tolower defined for bytes above 127; "AB12" becomes
    // "ab12".
    std::transform(entry.sha256.begin(), entry.sha256.end(), entry.sha256.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return entry;
}

std::string chooseComment(const pt::ptree &project, const std::string &language)
{
    std::string exact;
    std::string fallback;
    for (const auto &child : project) {
        if (child.first != COMMENT_ELEMENT) {
            continue;
        }
        const std::string tag = child.second.get<std::string>("<xmlattr>.Lang", "");
        // Later comments overwrite earlier ones, so the last match of each kind wins. For language
        // "de" with comments en="Hi" and de="Hallo" the result is "Hallo"; for "fr" it is "Hi".
        if (tag == language) {
            exact = child.second.data();
        } else if (tag.empty() || tag == FALLBACK_LANGUAGE) {
            fallback = child.second.data();
        }
    }
    // An empty comment in the wanted language counts as missing, so the fallback is returned
    // instead.
    return exact.empty() ? fallback : exact;
}

} // namespace vxproject::descriptor
