// The profile's record of what it took from its publisher: the signature time read from a
// minisign trusted comment, and the small file that keeps it, written whole with mode 0660.
#include "vezed/projects/SignedProjectRecord.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

namespace {

using vezed::minisignSignatureTime;
using vezed::SignedProjectRecord;

// Each row pairs a trusted comment with the time expected from it. A time comes back only when a
// single tab-separated timestamp field holds digits, and that field need not come first. A missing
// field, a word, a negative number, a repeated field or an empty comment all give no time.
TEST(SignedProjectRecord, SignatureTimeComesFromTheOneTimestampField)
{
    const struct {
        const char *comment;
        std::optional<qint64> time;
    } cases[] = {
        {"timestamp:1797243914\tfile:demo-5.1.2.xml\thashed", 1797243914},
        {"file:demo.xml\ttimestamp:12", 12},
        {"file:demo.xml\thashed", std::nullopt},
        {"timestamp:soon\tfile:demo.xml", std::nullopt},
        {"timestamp:-5\tfile:demo.xml", std::nullopt},
        {"timestamp:1\ttimestamp:2\tfile:demo.xml", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        // All rows share one EXPECT, so the trace puts the failing comment into the output.
        SCOPED_TRACE(c.comment);
        // The row's C string goes in as UTF-8 text, the form the function takes.
        EXPECT_EQ(minisignSignatureTime(QString::fromUtf8(c.comment)), c.time);
    }
}

TEST(SignedProjectRecord, RoundTripsWithMode0660WhateverTheUmask)
{
    vezedtest::TempDir dir;
    // The record's path is derived from the descriptor's path, and only its file name is checked
    // here, against FILE_NAME.
    const QString path = SignedProjectRecord::pathBeside(QString::fromStdString(dir.file("projdesc.xml")));
    EXPECT_EQ(QFileInfo(path).fileName(), QString(SignedProjectRecord::FILE_NAME));
    // Reading before anything is written must give a default-constructed record rather than fail.
    EXPECT_EQ(SignedProjectRecord::read(path), SignedProjectRecord{}) << "no file: an empty record";

    // The fields are the publisher key, project, version and signature time, in the same order as
    // the file's publisherKey, project, version and signatureTime lines read below.
    const SignedProjectRecord record{"RWQkey", "demo", "5.1.2", 1797243914};
    // With the mask cleared, any mode the writer asked for beyond 0660 would show up in the check
    // below, so passing proves that write sets the mode itself. The old mask comes back straight
    // after the call, before any assertion can return early.
    const mode_t previous = ::umask(0);
    const bool written = record.write(path);
    ::umask(previous);
    ASSERT_TRUE(written);
    // Qt reports the owner bits for the running user, who owns the file, a second time as the User
    // flags. The expected set is therefore 0660: read and write for owner and group, nothing for
    // others and no execute bits.
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                            QFile::ReadGroup | QFile::WriteGroup);
    EXPECT_EQ(SignedProjectRecord::read(path), record);
    EXPECT_TRUE(record.isAbout("RWQkey", "demo"));
    // Whitespace around the key is ignored, so a leading space and a trailing newline still match.
    EXPECT_TRUE(record.isAbout(" RWQkey\n", "demo"));
    EXPECT_FALSE(record.isAbout("RWQother", "demo")) << "another key's record says nothing";
    EXPECT_FALSE(record.isAbout("RWQkey", "other"));
    // An empty key never matches, even when the project is right.
    EXPECT_FALSE(record.isAbout("", "demo"));
}

TEST(SignedProjectRecord, AFileThePanelDidNotWriteGivesAnEmptyRecord)
{
    vezedtest::TempDir dir;
    // The test file takes the record's own name, but every row passes the path to read explicitly.
    const QString path = QString::fromStdString(dir.file(SignedProjectRecord::FILE_NAME));
    // Each row gives raw file content and the record read must make of it.
    const struct {
        const char *what;
        QByteArray content;
        SignedProjectRecord expected;
    } cases[] = {
        {"too large", QByteArray(SignedProjectRecord::MAX_FILE_SIZE + 1, 'x'), {}},
        {"no fields", "garbage\n=5\n", {}},
        {"bad time", "publisherKey=RWQkey\nproject=demo\nversion=1\nsignatureTime=later\n", {"RWQkey", "demo", "1", 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        // Truncate so that a short row does not keep the tail of the longer row before it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // A file one byte over MAX_FILE_SIZE gives an empty record, and so do lines with no known
        // key. A signatureTime that is not a number becomes 0 while the other fields are kept.
        EXPECT_EQ(SignedProjectRecord::read(path), c.expected);
    }
}

} // namespace
