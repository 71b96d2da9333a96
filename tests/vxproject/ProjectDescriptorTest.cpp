/*
 * Checks how descriptor text or files are parsed, validated and turned into project entries. The
 * helpers build descriptor XML from parts. readAll walks the root the way callers do: parseText,
 * then getProjects, then readProject with a language for each project element. readFailure turns a
 * thrown DescriptorException into its message text so cases can compare faults. The tests cover
 * attribute decoding, element filtering, root and version checks, malformed and deeply nested
 * input, the nesting-depth bound, missing attributes, comment choice by language and the
 * file-based entry points.
 */
#include "vxproject/ProjectDescriptor.h"
#include "vxproject/DescriptorException.h"

#include "TempDir.h"

#include <boost/property_tree/exceptions.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace descriptor = vxproject::descriptor;

using testing::HasSubstr;
using testing::StartsWith;
using vxproject::DescriptorException;
using vxproject::ProjectDescriptorEntry;

// Source label passed to every parse; rejected descriptors quote it at the start of their message.
const std::string SOURCE = "http://127.0.0.1:8080/vezed/projdesc.xml";

std::string project(const std::string &name, const std::string &version, const std::string &comments = "")
{
    return "<VeZedProject Name=\"" + name + "\" PackageUrl=\"http://host/" + name + "-" + version +
           ".zip\" Version=\"" + version + "\" Author=\"Ann\" CreationDT=\"2024-05-01 10:00\">" + comments +
           "</VeZedProject>";
}

// Wraps project markup in the root element after an XML declaration; the default version is the
// one the reader accepts, so tests pass another value only to provoke a rejection.
std::string descriptorText(const std::string &projects, const std::string &version = "1.0")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeZedProjects Version=\"" + version + "\">" + projects +
           "</VeZedProjects>";
}

// Every project of a descriptor text, read the way the panel and vezed-cli read one.
std::vector<ProjectDescriptorEntry> readAll(const std::string &xml, const std::string &language = "en")
{
    const auto document = descriptor::parseText(xml, SOURCE);
    std::vector<ProjectDescriptorEntry> entries;
    for (const auto &child : descriptor::getProjects(document, SOURCE)) {
        // The root's children also include comments, processing instructions and other elements;
        // only project elements become entries.
        if (descriptor::isProjectElement(child)) {
            entries.push_back(descriptor::readProject(child.second, language));
        }
    }
    return entries;
}

// The text after the "[file:line:function]: " prefix.
std::string textOf(const std::exception &e)
{
    const std::string what = e.what();
    // Messages begin with a bracketed location; when no "]: " is found the whole message is
    // returned.
    const auto end = what.find("]: ");
    return end == std::string::npos ? what : what.substr(end + 3);
}

// Returns the message text of the DescriptorException that reading throws; other exception types
// pass through. Acceptance records a test failure and yields an empty string, so the caller's
// comparison fails as well.
std::string readFailure(const std::string &xml)
{
    try {
        readAll(xml);
    } catch (const DescriptorException &e) {
        return textOf(e);
    }
    ADD_FAILURE() << "accepted: " << xml.substr(0, 80);
    return {};
}

// The package digest is optional (descriptors before it keep loading) and compared in
// lowercase whatever case the publisher's tool wrote.
TEST(ProjectDescriptor, PackageDigestIsOptionalAndLowercased)
{
    const std::string upper = "6D83FA167AFF2D4FAB6E801CCF9DB5BE4B5A8AF9A7F81EA8608D26FB3369E510";
    std::string lower = upper;
    // Converts through unsigned char, since std::tolower on a negative char is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const struct {
        const char *what;
        std::string attribute;
        std::string expected;
    } cases[] = {
        {"no digest", "", ""},
        {"lowercase", " Sha256=\"" + lower + "\"", lower},
        {"uppercase", " Sha256=\"" + upper + "\"", lower},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The attribute is spliced between Version and Author, so the no-digest case gives an
        // element with no Sha256 at all.
        const auto entries =
            readAll(descriptorText("<VeZedProject Name=\"demo\" PackageUrl=\"http://h/d.zip\" Version=\"5.1\"" +
                                   c.attribute + " Author=\"A\" CreationDT=\"today\"/>"));
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries.front().sha256, c.expected);
        EXPECT_EQ(entries.front().version, "5.1");
    }
}

TEST(ProjectDescriptor, EntryCarriesEveryAttributeDecodedButNotTrimmed)
{
    // Name keeps its surrounding spaces, &amp; and the numeric reference are decoded, and the
    // untagged Comment is chosen for "en" with its newlines intact.
    const auto entries = readAll(
        descriptorText("<VeZedProject Name=\" demo \" PackageUrl=\"http://h/d.zip?a=1&amp;b=2\" Version=\"5.1\" "
                       "Author=\"Zo&#xEB;\" CreationDT=\"today\"><Comment>\n line\n</Comment></VeZedProject>"));
    ASSERT_EQ(entries.size(), 1U);
    const auto &entry = entries.front();
    EXPECT_EQ(entry.name, " demo ");
    EXPECT_EQ(entry.packageUrl, "http://h/d.zip?a=1&b=2");
    EXPECT_EQ(entry.version, "5.1");
    // The numeric character reference arrives as its two UTF-8 bytes.
    EXPECT_EQ(entry.author, "Zo\xC3\xAB");
    EXPECT_EQ(entry.creationDT, "today");
    EXPECT_EQ(entry.comment, "\n line\n");
}

TEST(ProjectDescriptor, OnlyProjectElementsAreReadInDocumentOrder)
{
    // An XML comment, an unrelated element and a processing instruction sit between the projects
    // and must be skipped without reordering them.
    const auto entries = readAll(
        descriptorText("<!-- note -->" + project("b", "2") + "<Other Name=\"x\"/><?pi x?>" + project("a", "1")));
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_EQ(entries[1].name, "a");
    EXPECT_TRUE(readAll(descriptorText("")).empty()) << "an empty list is valid";
}

TEST(ProjectDescriptor, RejectedDescriptorsNameTheSourceAndTheFault)
{
    // The root name and its Version are checked before any project is read. The version must equal
    // "1.0" byte for byte, so trailing zeros, a leading space or a trailing newline are all
    // refused and echoed verbatim.
    const std::map<std::string, std::string> cases = {
        {"<Projects Version=\"1.0\"/>", SOURCE + " - not found element VeZedProjects in xml file content"},
        {"", SOURCE + " - not found element VeZedProjects in xml file content"},
        {"<!-- only a comment -->", SOURCE + " - not found element VeZedProjects in xml file content"},
        {"<VeZedProjects/>", SOURCE + " - not found element VeZedProjects.<xmlattr>.Version in xml file content"},
        {descriptorText("", "1.1"), SOURCE + " - wrong version: 1.1, expected: 1.0"},
        {descriptorText("", "1.00"), SOURCE + " - wrong version: 1.00, expected: 1.0"},
        {descriptorText("", " 1.0"), SOURCE + " - wrong version:  1.0, expected: 1.0"},
        {descriptorText("", "1.0\n"), SOURCE + " - wrong version: 1.0\n, expected: 1.0"},
    };
    for (const auto &[xml, expected] : cases) {
        EXPECT_EQ(readFailure(xml), expected) << xml;
    }
}

TEST(ProjectDescriptor, MalformedXmlIsAParseFailureNeverACrash)
{
    // Each text breaks in a different way: an unclosed root or child, an unquoted attribute, an
    // open comment or CDATA, an embedded NUL, a long run of '<' or very deep nesting. All must be
    // reported under the same parse-failure prefix.
    const std::vector<std::string> cases = {
        "not xml at all",
        "<VeZedProjects Version=\"1.0\">",
        "<VeZedProjects Version=\"1.0\"><VeZedProject></VeZedProjects>",
        "<VeZedProjects Version=1.0/>",
        "<VeZedProjects Version=\"1.0\"><!-- open comment </VeZedProjects>",
        "<VeZedProjects Version=\"1.0\"><![CDATA[ open",
        "<VeZedProjects Version=\"1.0\">" + std::string(1, '\0') + "</VeZedProjects>",
        std::string(100000, '<'),
        // Deep nesting would exhaust the reader's recursion; a hostile server must not get there.
        [] {
            std::string deep;
            for (int i = 0; i < 200000; ++i) {
                deep += "<a>";
            }
            return deep;
        }(),
    };
    for (const auto &xml : cases) {
        EXPECT_THAT(readFailure(xml), StartsWith(SOURCE + " - can not parse xml file: ")) << xml.substr(0, 80);
    }
}

TEST(ProjectDescriptor, NestingBoundCountsOnlyWhatTheReaderOpens)
{
    // Each pair gives a text and the deepest nesting the bound should report. Text inside
    // comments, CDATA, processing instructions, attribute values and a DOCTYPE internal subset
    // opens nothing. Self-closing tags count while open, and stray closing tags never drive the
    // count below zero, so "</a></a><a>" yields 1.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"<a><b/><c></c></a>", 2},
        {"<a><!-- <b><c><d> --><![CDATA[<e><f>]]><?pi <g>?></a>", 1},
        {"<a x=\"/>\" y='<b>'><c/></a>", 2},
        {"<!DOCTYPE a [ <!ELEMENT a ANY> ]><a/>", 1},
        {"<!DOCTYPE a [ <b><c> ]><a>", 1},
        // Brackets hide nothing outside a document type declaration.
        {"<!OTHER [><a><a>", 2},
        // A closing tag hidden in a comment must not lower the count.
        {"<a><!--</a>--><a><!--</a>--><a>", 3},
        {"</a></a><a>", 1},
    };
    for (const auto &[xml, depth] : cases) {
        EXPECT_EQ(descriptor::nestingDepthBound(xml), depth) << xml;
    }
    // With exactly MAX_NESTING_DEPTH unclosed roots the text still fails, since it is unclosed,
    // but not on depth; one more element crosses the bound.
    std::string deepButAllowed;
    for (std::size_t i = 0; i < descriptor::MAX_NESTING_DEPTH; ++i) {
        deepButAllowed += "<VeZedProjects Version=\"1.0\">";
    }
    EXPECT_THAT(readFailure(deepButAllowed), testing::Not(HasSubstr("nested deeper")));
    EXPECT_THAT(readFailure(deepButAllowed + "<a>"), HasSubstr("nested deeper"));
}

TEST(ProjectDescriptor, MissingProjectAttributeIsABadPathNamingIt)
{
    for (const std::string attribute : {"Name", "PackageUrl", "Version", "Author", "CreationDT"}) {
        std::string broken = project("demo", "1");
        // Removes the attribute from its leading space through its closing quote, e.g. `
        // Version="1"`: the first '"' after it opens the value and the next one closes it.
        const auto at = broken.find(" " + attribute + "=");
        broken.erase(at, broken.find('"', broken.find('"', at) + 1) + 1 - at);
        try {
            readAll(descriptorText(broken));
            ADD_FAILURE() << "accepted without " << attribute;
        } catch (const boost::property_tree::ptree_bad_path &e) {
            EXPECT_THAT(e.what(), HasSubstr("<xmlattr>." + attribute));
        }
    }
}

TEST(ProjectDescriptor, CommentChoiceByLanguage)
{
    struct Case {
        std::string language;
        std::string comments;
        std::string expected;
    };
    const std::string enNonePl =
        "<Comment Lang=\"en\">english</Comment><Comment>untagged</Comment><Comment Lang=\"pl\">polski</Comment>";
    // An exact Lang match wins, and among several the last one. An empty match is passed over.
    // Otherwise the last untagged or "en" comment in document order is used. Lang compares
    // case-sensitively, and an empty language prefers untagged comments. With nothing usable the
    // comment is empty, and an XML comment inside a Comment drops out of its text.
    const std::vector<Case> cases = {
        {"pl", enNonePl, "polski"},
        {"de", enNonePl, "untagged"}, // the last fallback in document order
        {"de", "<Comment>untagged</Comment><Comment Lang=\"en\">english</Comment>", "english"},
        {"pl", "<Comment Lang=\"de\">deutsch</Comment>", ""},
        {"pl", "<Comment Lang=\"pl\">first</Comment><Comment Lang=\"pl\">second</Comment>", "second"},
        {"pl", "<Comment Lang=\"pl\"></Comment><Comment Lang=\"en\">english</Comment>", "english"},
        {"pl", "<Comment Lang=\"PL\">upper</Comment>", ""},
        {"", "<Comment Lang=\"en\">english</Comment><Comment>untagged</Comment>", "untagged"},
        {"", "<Comment>untagged</Comment><Comment Lang=\"en\">english</Comment>", "untagged"},
        {"en", "<Comment>untagged</Comment><Comment Lang=\"en\">english</Comment><Comment>later</Comment>", "english"},
        {"pl", "<Comment Lang=\"pl\">a <!-- x --></Comment>", "a "},
        {"pl", "", ""},
    };
    for (const auto &test : cases) {
        const auto entries = readAll(descriptorText(project("demo", "1", test.comments)), test.language);
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries.front().comment, test.expected) << "language " << test.language << ": " << test.comments;
    }
}

TEST(ProjectDescriptor, FileFormReadsAndNamesTheFileInItsFailures)
{
    vezedtest::TempDir dir;
    const std::string path = dir.file("projdesc.xml");
    vezedtest::writeFile(path, descriptorText(project("demo", "1.1")));
    // The second argument is the label used in messages, not the path.
    const auto document = descriptor::parseFile(path, "profile");
    const auto &projects = descriptor::getProjects(document, "profile");
    // getProjects returns the root's children, so find gives the first project element or
    // not_found().
    const auto demo = projects.find(descriptor::PROJECT_ELEMENT);
    ASSERT_NE(demo, projects.not_found());
    EXPECT_EQ(descriptor::readProject(demo->second, "en").version, "1.1");

    const std::string missing = dir.file("missing.xml");
    // Overwrites the good file with an unclosed root, so both a malformed file and an absent file
    // are tried; each failure names the label and the file path.
    vezedtest::writeFile(path, "<VeZedProjects Version=\"1.0\">");
    for (const auto &file : {path, missing}) {
        try {
            descriptor::parseFile(file, "profile");
            ADD_FAILURE() << "read " << file;
        } catch (const DescriptorException &e) {
            EXPECT_THAT(textOf(e), StartsWith("profile - can not parse xml file " + file + " - "));
        }
    }
}

} // namespace
