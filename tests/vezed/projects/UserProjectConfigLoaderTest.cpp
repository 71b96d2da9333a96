/*
 * Checks how UserProjectConfigLoader turns pushed descriptor XML into queued project records, and
 * how selectTheNewestProject picks one of them. Small builders produce a project element and the
 * versioned root around it. pushFailure and textOf check rejections by the message that follows
 * the location prefix. The tests cover decoding, document order, rejection of a whole descriptor
 * against partial loading on a missing attribute, and comments chosen by language. They also cover
 * the version order of the selection, the throwing file form against the logging content form, and
 * eight threads pushing and taking at once.
 */
#include "vezed/projects/UserProjectConfigLoader.h"
#include "vezed/projects/NewestProject.h"

#include "vxproject/DescriptorException.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing::HasSubstr;
using vezed::UserProjectConfigLoader;
using vxproject::DescriptorException;

// The origin passed with each push. The loader records it as the descriptor URL, and rejection
// messages begin with it followed by " - ".
const std::string SOURCE = "http://127.0.0.1:8080/vezed/projdesc.xml";

// The package URL is built from the name and version, so a test can tell which entry was chosen
// from the URL alone. `comments` is inserted raw as child elements.
std::string project(const std::string &name, const std::string &version, const std::string &comments = "")
{
    return "<VeZedProject Name=\"" + name + "\" PackageUrl=\"http://host/" + name + "-" + version +
           ".zip\" Version=\"" + version + "\" Author=\"Ann\" CreationDT=\"2024-05-01 10:00\">" + comments +
           "</VeZedProject>";
}

// Format version 1.0 loads. The tests below show 1.1, 2.0 and 7 rejected.
std::string descriptor(const std::string &projects, const std::string &version = "1.0")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeZedProjects Version=\"" + version + "\">" + projects +
           "</VeZedProjects>";
}

// The text after the "[file:line:function]: " prefix.
std::string textOf(const std::exception &e)
{
    const std::string what = e.what();
    // The first "]: " ends the prefix: "[a.cpp:9:f]: src - bad" gives "src - bad", and a message
    // without the prefix comes back whole.
    const auto end = what.find("]: ");
    return end == std::string::npos ? what : what.substr(end + 3);
}

// Returns the text of the DescriptorException the push must throw, and fails the test if the push
// is accepted.
std::string pushFailure(const std::string &xml)
{
    UserProjectConfigLoader loader("en");
    try {
        loader.push(xml, SOURCE);
    } catch (const DescriptorException &e) {
        // takeInfos empties the queue, so an empty result proves that the rejected push left no
        // record behind.
        EXPECT_TRUE(loader.takeInfos().isEmpty()) << "a rejected descriptor must add nothing";
        return textOf(e);
    }
    // This is reached only when push returned normally.
    ADD_FAILURE() << "accepted: " << xml;
    return {};
}

// The package digest is optional (descriptors before it keep loading) and compared in
// lowercase whatever case the publisher's tool wrote.
TEST(UserProjectConfigLoader, PackageDigestIsOptionalAndLowercased)
{
    // A 64-digit hex digest in uppercase; only its letter case matters here.
    const std::string upper = "6D83FA167AFF2D4FAB6E801CCF9DB5BE4B5A8AF9A7F81EA8608D26FB3369E510";
    std::string lower = upper;
    // The cast to unsigned char keeps tolower away from negative char values, which are undefined
    // for it.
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
        UserProjectConfigLoader loader("en");
        // The Sha256 attribute is spliced in between Version and Author. The first row adds
        // nothing, so its element has no digest at all.
        loader.push(descriptor("<VeZedProject Name=\"demo\" PackageUrl=\"http://h/d.zip\" Version=\"5.1\"" +
                               c.attribute + " Author=\"A\" CreationDT=\"today\"/>"),
                    SOURCE);
        const auto infos = loader.takeInfos();
        ASSERT_EQ(infos.size(), 1);
        // An absent digest reads as an empty string, and an uppercase one comes back lowercased.
        EXPECT_EQ(infos.at(0)->getSha256().toStdString(), c.expected);
        EXPECT_EQ(infos.at(0)->getVersion().toStdString(), "5.1");
    }
}

TEST(UserProjectConfigLoader, RecordCarriesEveryAttributeAndTheSource)
{
    UserProjectConfigLoader loader("en");
    // The name has spaces around it, the URL an escaped ampersand, the author a character
    // reference, and the comment newlines at both ends. The checks below can then show entities
    // decoded and whitespace kept.
    loader.push(descriptor("<VeZedProject Name=\" demo \" PackageUrl=\"http://h/d.zip?a=1&amp;b=2\" Version=\"5.1\" "
                           "Author=\"Zo&#xEB;\" CreationDT=\"today\"><Comment>\n line\n</Comment></VeZedProject>"),
                SOURCE);
    const auto infos = loader.takeInfos();
    ASSERT_EQ(infos.size(), 1);
    const auto &info = *infos.front();
    // Values are decoded but never trimmed.
    EXPECT_EQ(info.getName(), QString(" demo "));
    EXPECT_EQ(info.getUrl(), QString("http://h/d.zip?a=1&b=2"));
    EXPECT_EQ(info.getVersion(), QString("5.1"));
    // With a single record, the newest version it reports is its own.
    EXPECT_EQ(info.getTheNewestVersion(), QString("5.1"));
    EXPECT_EQ(info.getAuthor(), QString::fromUtf8("Zo\xC3\xAB"));
    EXPECT_EQ(info.getCreationDT(), QString("today"));
    // The descriptor URL comes from the push's source argument, not from the XML.
    EXPECT_EQ(info.getDescFileUrl(), QString::fromStdString(SOURCE));
    EXPECT_EQ(info.getComment(), QString("\n line\n"));
    // Records come out without a parent object, so only the shared pointers hold them.
    EXPECT_EQ(info.parent(), nullptr);
    EXPECT_TRUE(loader.takeInfos().isEmpty());
}

TEST(UserProjectConfigLoader, OnlyProjectElementsBecomeRecordsInDocumentOrder)
{
    UserProjectConfigLoader loader("en");
    // The XML comment, the foreign Other element and the processing instruction are all skipped. b
    // comes before a because records keep document order rather than being sorted.
    loader.push(descriptor("<!-- note -->" + project("b", "2") + "<Other Name=\"x\"/><?pi x?>" + project("a", "1")),
                SOURCE);
    loader.push(descriptor(""), SOURCE); // an empty list is valid
    // Records from later pushes are appended after earlier ones, each carrying its own push's
    // source.
    loader.push(descriptor(project("c", "3")), "second");
    const auto infos = loader.takeInfos();
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[0]->getName(), QString("b"));
    EXPECT_EQ(infos[1]->getName(), QString("a"));
    EXPECT_EQ(infos[2]->getName(), QString("c"));
    EXPECT_EQ(infos[2]->getDescFileUrl(), QString("second"));
}

TEST(UserProjectConfigLoader, RejectedDescriptorAddsNothingAndNamesTheSource)
{
    // The three rejections are an unterminated document, a wrong root element, and the right root
    // with format version 1.1.
    for (const std::string &xml : {std::string("<VeZedProjects"), std::string("<Projects Version=\"1.0\"/>"),
                                   descriptor(project("demo", "1"), "1.1")}) {
        // Whatever the cause, the message starts with the source and " - ".
        EXPECT_THAT(pushFailure(xml), testing::StartsWith(SOURCE + " - ")) << xml;
    }
}

TEST(UserProjectConfigLoader, CommentIsChosenForTheLoadersLanguage)
{
    const std::string comments = "<Comment Lang=\"en\">english</Comment><Comment Lang=\"pl\">polski</Comment>";
    // "pl" finds its own comment. "de" has none and gets the English one.
    for (const auto &[language, expected] : {std::pair{"pl", "polski"}, std::pair{"de", "english"}}) {
        UserProjectConfigLoader loader(language);
        loader.push(descriptor(project("demo", "1", comments)), SOURCE);
        const auto infos = loader.takeInfos();
        ASSERT_EQ(infos.size(), 1);
        EXPECT_EQ(infos.front()->getComment(), QString(expected)) << language;
    }
}

TEST(UserProjectConfigLoader, MissingProjectAttributeKeepsTheEarlierRecords)
{
    // There is one run per required attribute, each time removing it from the third of four
    // projects.
    for (const std::string attribute : {"Name", "PackageUrl", "Version", "Author", "CreationDT"}) {
        std::string broken = project("third", "3");
        const auto at = broken.find(" " + attribute + "=");
        // The erase runs from the space before the attribute through its closing quote. find('"',
        // at) is the opening quote, the next quote after it is the closing one, and the +1 takes
        // that quote too. So ` Version="3"` disappears whole.
        broken.erase(at, broken.find('"', broken.find('"', at) + 1) + 1 - at);

        UserProjectConfigLoader loader("en");
        // A missing attribute surfaces as boost's ptree_bad_path, not as DescriptorException, and
        // the message names the attribute path.
        try {
            loader.push(descriptor(project("first", "1") + project("second", "2") + broken + project("fourth", "4")),
                        SOURCE);
            ADD_FAILURE() << "accepted without " << attribute;
        } catch (const boost::property_tree::ptree_bad_path &e) {
            EXPECT_THAT(e.what(), HasSubstr("<xmlattr>." + attribute));
        }
        // Unlike the rejected descriptors above, records read before the broken element stay
        // queued. first and second are kept, and fourth, after it, is never read.
        const auto infos = loader.takeInfos();
        ASSERT_EQ(infos.size(), 2) << attribute;
        EXPECT_EQ(infos[1]->getName(), QString("second"));
    }
}

TEST(UserProjectConfigLoader, SelectionPicksTheHighestVersionOfTheExactName)
{
    struct Case {
        std::string projects;
        QString name;
        std::string expectedUrl; // empty: no record
    };
    const std::vector<Case> cases = {
        {project("demo", "5.1.2.0") + project("demo", "5.1.10.0"), "demo", "http://host/demo-5.1.10.0.zip"},
        {project("demo", "5.1.10.0") + project("demo", "5.1.2.0"), "demo", "http://host/demo-5.1.10.0.zip"},
        {project("demo", "5.1.2") + project("demo", "5.1.2.0"), "demo", "http://host/demo-5.1.2.0.zip"},
        {project("demo", "5.1.2.0") + project("demo", "5.1.2"), "demo", "http://host/demo-5.1.2.zip"},
        {project("demo", "beta") + project("demo", "alpha"), "demo", "http://host/demo-beta.zip"},
        {project("demo", "9.0") + project("other", "10.0"), "demo", "http://host/demo-9.0.zip"},
        {project("demo", "1"), "Demo", ""},
        {project("demo", "1"), "nothing", ""},
        {"", "demo", ""},
        // A version mix without a consistent order still gives one of the candidates.
        {project("demo", "+50") + project("demo", ",") + project("demo", "10"), "demo", "http://host/demo-10.zip"},
    };
    for (const auto &test : cases) {
        UserProjectConfigLoader loader("en");
        loader.push(descriptor(test.projects), SOURCE);
        // The selection drains the loader, then picks among the records with the given name.
        const auto newest = vezed::selectTheNewestProject(loader, test.name);
        // A null result is compared as an empty URL, which is how the rows write "no record".
        EXPECT_EQ(newest.isNull() ? std::string() : newest->getUrl().toStdString(), test.expectedUrl) << test.projects;
        // The queue is empty even when no record matches the name.
        EXPECT_TRUE(loader.takeInfos().isEmpty()) << "the selection takes every record out";
    }
}

TEST(UserProjectConfigLoader, FileFormSelectsAndThrows)
{
    vezedtest::TempDir dir;
    const std::string path = dir.file("projdesc.xml");
    // The file holds two versions of demo, and only the older one has a Polish comment.
    vezedtest::writeFile(
        path, descriptor(project("demo", "1.0", "<Comment Lang=\"pl\">opis</Comment>") + project("demo", "1.1")));
    // The file form takes the language, the path, the source to record and the name.
    const auto newest = vezed::selectTheNewestProject("pl", path, "profile", "demo");
    ASSERT_FALSE(newest.isNull());
    EXPECT_EQ(newest->getVersion(), QString("1.1"));
    EXPECT_EQ(newest->getDescFileUrl(), QString("profile"));

    // An unclosed root makes the file form throw, with the source and the path in the message.
    vezedtest::writeFile(path, "<VeZedProjects Version=\"1.0\">");
    try {
        vezed::selectTheNewestProject("en", path, "profile", "demo");
        ADD_FAILURE() << "malformed file accepted";
    } catch (const DescriptorException &e) {
        EXPECT_THAT(textOf(e), testing::StartsWith("profile - can not parse xml file " + path + " - "));
    }
    // A missing file gives the same "can not parse" message as a malformed one.
    const std::string missing = dir.file("missing.xml");
    try {
        vezed::selectTheNewestProject("en", missing, "profile", "demo");
        ADD_FAILURE() << "missing file accepted";
    } catch (const DescriptorException &e) {
        EXPECT_THAT(textOf(e), testing::StartsWith("profile - can not parse xml file " + missing + " - "));
    }
    // A wrong format version throws in the file form as well.
    vezedtest::writeFile(path, descriptor("", "2.0"));
    EXPECT_THROW(vezed::selectTheNewestProject("en", path, "profile", "demo"), DescriptorException);
}

TEST(UserProjectConfigLoader, ContentFormLogsAndReturnsNullInsteadOfThrowing)
{
    // Each row pairs content with a fragment of the warning it must cause. The rows are a parse
    // failure, a wrong version, and a project missing PackageUrl, whose boost error names the
    // attribute path.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"<VeZedProjects", "]: " + SOURCE + " - can not parse xml file: "},
        {descriptor("", "7"), "]: " + SOURCE + " - wrong version: 7, expected: 1.0"},
        {descriptor("<VeZedProject Name=\"demo\"/>"), "<xmlattr>.PackageUrl"},
    };
    for (const auto &[content, logged] : failures) {
        vezedtest::LogCapture log;
        // The content form returns null for all three, including the boost path error, instead of
        // letting it escape.
        EXPECT_TRUE(vezed::selectTheNewestProject("en", QByteArray::fromStdString(content), SOURCE, "demo").isNull());
        bool warned = false;
        for (const auto &record : log.records()) {
            const std::string text = vezedtest::LogCapture::textOf(record.line);
            // A warning counts only at Warning level, beginning with the function's prefix after
            // the location, and containing the row's fragment.
            warned |= record.level == common::LogLevel::Warning && text.starts_with("selectTheNewestProject - ") &&
                      text.find(logged) != std::string::npos;
        }
        EXPECT_TRUE(warned) << content;
    }

    vezedtest::LogCapture log;
    const std::string good = descriptor(project("demo", "2.0") + project("demo", "1.0"));
    const auto newest = vezed::selectTheNewestProject("en", QByteArray::fromStdString(good), SOURCE, "demo");
    ASSERT_FALSE(newest.isNull());
    EXPECT_EQ(newest->getVersion(), QString("2.0"));
    // A successful load also logs the whole content after "!!!".
    EXPECT_TRUE(log.contains("!!!" + good));

    // Invalid UTF-8 turns into replacement characters rather than a failure.
    const auto replaced = vezed::selectTheNewestProject(
        "en", QByteArray::fromStdString(descriptor(project("demo", "1\xFF"))), SOURCE, "demo");
    ASSERT_FALSE(replaced.isNull());
    // The version keeps its valid "1" and only the bad byte is replaced.
    EXPECT_EQ(replaced->getVersion(), QString::fromUtf8("1\xEF\xBF\xBD"));
}

TEST(UserProjectConfigLoader, ConcurrentPushesKeepEachDescriptorsRecordsTogether)
{
    constexpr int THREADS = 8;
    // If every push completes, 8 threads × 25 pushes × 10 projects make 2000 records.
    constexpr int PUSHES = 25;
    constexpr int PROJECTS = 10;
    auto loader = std::make_shared<UserProjectConfigLoader>("en");
    std::vector<QSharedPointer<vezed::UserProjectInfo>> collected;
    std::mutex collectedMutex;

    // The deadline keeps a stalled run from hanging the test. Pushes skipped because of it leave
    // the size assertion below short, so the test fails instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int p = 0; p < PUSHES && std::chrono::steady_clock::now() < deadline; ++p) {
                std::string projects;
                for (int i = 0; i < PROJECTS; ++i) {
                    projects += project("p", std::to_string(i));
                }
                // The source "t/p" is unique to each push, so every record can be traced back to
                // one descriptor.
                loader->push(descriptor(projects), std::to_string(t) + "/" + std::to_string(p));
                // Takes come after pushes 4, 9, 14, 19 and 24, five per thread, and race the other
                // threads' pushes.
                if (p % 5 == 4) { // takers race with pushers
                    const auto infos = loader->takeInfos();
                    std::lock_guard lock(collectedMutex);
                    collected.insert(collected.end(), infos.begin(), infos.end());
                }
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    // This collects whatever the last takes left behind.
    const auto rest = loader->takeInfos();
    collected.insert(collected.end(), rest.begin(), rest.end());

    // Every record must be collected exactly once across the racing takes.
    ASSERT_EQ(collected.size(), std::size_t{THREADS * PUSHES * PROJECTS});
    std::set<QString> sources;
    // Blocks are read at multiples of ten, so each block must be the ten records of one push: the
    // same source, versions 0 to 9 in order. A push split by another push or by a take shows up as
    // an interleaving. A source seen in two blocks shows up as a double push.
    for (std::size_t block = 0; block < collected.size(); block += PROJECTS) {
        const QString source = collected[block]->getDescFileUrl();
        EXPECT_TRUE(sources.insert(source).second) << "descriptor pushed twice: " << source.toStdString();
        for (int i = 0; i < PROJECTS; ++i) {
            EXPECT_EQ(collected[block + i]->getDescFileUrl(), source) << "records of two descriptors interleaved";
            EXPECT_EQ(collected[block + i]->getVersion(), QString::number(i));
        }
    }
}

} // namespace
