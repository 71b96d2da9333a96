/*
 * Checks how the operators roster file loads and saves. A missing file gives no roster and no
 * problem. A saved roster reads back equal, with owner-only permissions and no PIN in its text.
 * Any file the panel would not have written reports a problem and an empty roster.
 */
#include "vezed/operators/OperatorsFile.h"
#include "vezed/operators/PinHash.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using vezed::OperatorRole;
using vezed::OperatorRoster;
using vezed::OperatorsFile;

TEST(OperatorsFile, NoFileIsNoOperators)
{
    vezedtest::TempDir dir;
    // A path that does not exist is not an error: present stays false and problem stays empty,
    // which is how a caller tells "no file" from "bad file".
    const OperatorsFile::Loaded loaded = OperatorsFile::load(QString::fromStdString(dir.file("operators.json")));
    EXPECT_FALSE(loaded.present);
    EXPECT_TRUE(loaded.problem.isEmpty());
    EXPECT_TRUE(loaded.roster.empty());
}

TEST(OperatorsFile, RoundTripForTheOwnerAloneWithoutThePin)
{
    vezedtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("operators.json"));
    // The second name holds a non-ASCII letter and embedded quotes, so the round trip also proves
    // the writer escapes them.
    const OperatorRoster roster({{"erin", OperatorRole::Engineer, vezed::hashPin("731904", {10, 8, 1})},
                                 {"Zoë \"night\"", OperatorRole::Viewer, vezed::hashPin("1111", {10, 8, 1})}});
    ASSERT_TRUE(OperatorsFile::save(path, roster));
    const OperatorsFile::Loaded loaded = OperatorsFile::load(path);
    EXPECT_TRUE(loaded.problem.isEmpty()) << loaded.problem.toStdString();
    EXPECT_EQ(loaded.roster.operators(), roster.operators());
    struct stat info {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    // Only the nine permission bits are compared; 0600 is read and write for the owner and nothing
    // for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes must not contain the first entry's PIN; only its hash is written.
    EXPECT_FALSE(file.readAll().contains("731904"));
}

TEST(OperatorsFile, ADocumentThePanelDidNotWriteIsAProblemNotAnEmptyRoster)
{
    // Each text is a file that exists but breaks one rule: not JSON, version 2, an unknown role,
    // no pin, a first entry that is no engineer, or one name used twice.
    const std::pair<const char *, const char *> cases[] = {
        {"NotJson", "operators: erin"},
        {"OtherVersion", R"({"version":2,"operators":[]})"},
        {"UnknownRole", R"({"version":1,"operators":[{"name":"erin","role":"admin","pin":"scrypt$x"}]})"},
        {"NoPinHash", R"({"version":1,"operators":[{"name":"erin","role":"engineer"}]})"},
        {"FirstIsNoEngineer", R"({"version":1,"operators":[{"name":"otto","role":"operator","pin":"p"}]})"},
        {"SameNameTwice", R"({"version":1,"operators":[{"name":"e","role":"engineer","pin":"p"},)"
                          R"({"name":"e","role":"viewer","pin":"p"}]})"},
    };
    for (const auto &[name, text] : cases) {
        vezedtest::TempDir dir;
        vezedtest::writeFile(dir.file("operators.json"), text);
        const OperatorsFile::Loaded loaded = OperatorsFile::load(QString::fromStdString(dir.file("operators.json")));
        // present is true in every case, yet the roster is dropped whole rather than partly kept.
        EXPECT_TRUE(loaded.present) << name;
        EXPECT_FALSE(loaded.problem.isEmpty()) << name;
        EXPECT_TRUE(loaded.roster.empty()) << name;
    }
    vezedtest::TempDir dir;
    vezedtest::writeFile(dir.file("elsewhere.json"), R"({"version":1,"operators":[]})");
    // The link points at a valid empty roster, so only refusing to follow the link can produce the
    // problem.
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.file("elsewhere.json")),
                            QString::fromStdString(dir.file("operators.json"))));
    EXPECT_FALSE(OperatorsFile::load(QString::fromStdString(dir.file("operators.json"))).problem.isEmpty())
        << "a link is not followed";
}

} // namespace
