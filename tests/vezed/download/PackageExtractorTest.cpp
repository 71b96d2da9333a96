// The package extractor on its own, in temporary directories: which outcome each kind of
// archive and target gives, and that the target changes only with a complete unpack.
#include "DownloadTestSupport.h"

#include "vezed/download/PackageExtractor.h"

#include "common/utils/ZipUnpacker.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

using vezed::PackageExtractor;

namespace {

// Which file a row places at the archive path; Missing writes nothing, so the extractor finds no
// archive to open.
enum class Archive { Good, Damaged, NotAZip, Missing };
// Existing puts the target at dir/project; UnderMissingDirectory puts it under dir/none, a folder
// that is never created, so the finished unpack has nowhere to be moved.
enum class Target { Existing, UnderMissingDirectory };

} // namespace

// QTest::addColumn and QFETCH need these enum types registered as meta-types before they can be
// used as column types.
Q_DECLARE_METATYPE(Archive)
Q_DECLARE_METATYPE(Target)

class PackageExtractorTest : public QObject {
    Q_OBJECT

private:
    // Turns a boost path into the QString form that the extractor and writeText take, through the
    // path's native string.
    static QString pathOf(const boost::filesystem::path &path) { return QString::fromStdString(path.string()); }

    // Writes the row's kind of archive to `path`: a zip of the package entries, a damaged package,
    // an HTML error page such as a server might send in place of a file, or nothing at all.
    void makeArchive(Archive kind, const std::string &path) const
    {
        switch (kind) {
        case Archive::Good:
            vezedtest::writeZip(path, vezedtest::packageEntries());
            break;
        case Archive::Damaged:
            // damagedPackage is handed a scratch path in the fixture's shared m_dir, not in the
            // row's own temporary directory.
            vezedtest::writeFile(path, vezedtest::damagedPackage(m_dir.file("scratch.zip")));
            break;
        case Archive::NotAZip:
            vezedtest::writeFile(path, "<html><body>404 Not Found</body></html>\n");
            break;
        // Nothing is written, so the archive path stays absent.
        case Archive::Missing:
            break;
        }
    }

private slots:
    // Each row pairs an archive and a target with the status expected, whether
    // dir/project/main.qml ends up with the package's content, and whether the archive file is
    // still there afterwards.
    void outcomeFollowsArchiveAndTarget_data()
    {
        QTest::addColumn<Archive>("archive");
        QTest::addColumn<Target>("target");
        QTest::addColumn<bool>("removeArchive");
        QTest::addColumn<PackageExtractor::ExtractStatus>("expected");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("archiveLeft");

        // Only a good archive going into a placeable target succeeds, and the archive is then
        // deleted only when removeArchive is true.
        QTest::newRow("good, archive removed")
            << Archive::Good << Target::Existing << true << PackageExtractor::EXTRACTSTATUS_OK << true << false;
        QTest::newRow("good, archive kept")
            << Archive::Good << Target::Existing << false << PackageExtractor::EXTRACTSTATUS_OK << true << true;
        // Every failure keeps the archive file even with removeArchive set; the missing-archive
        // row expects none only because none was ever written.
        QTest::newRow("damaged") << Archive::Damaged << Target::Existing << true
                                 << PackageExtractor::EXTRACTSTATUS_EXTRACT_ERROR << false << true;
        QTest::newRow("not a zip") << Archive::NotAZip << Target::Existing << true
                                   << PackageExtractor::EXTRACTSTATUS_EXTRACT_ERROR << false << true;
        QTest::newRow("missing archive") << Archive::Missing << Target::Existing << true
                                         << PackageExtractor::EXTRACTSTATUS_EXTRACT_ERROR << false << false;
        // A good archive still fails here, with a filesystem error rather than an extraction
        // error, because only the move into the target's missing parent fails.
        QTest::newRow("target cannot be placed") << Archive::Good << Target::UnderMissingDirectory << true
                                                 << PackageExtractor::EXTRACTSTATUS_FILESYSTEM_ERROR << false << true;
    }

    void outcomeFollowsArchiveAndTarget()
    {
        QFETCH(Archive, archive);
        QFETCH(Target, target);
        QFETCH(bool, removeArchive);
        QFETCH(PackageExtractor::ExtractStatus, expected);
        QFETCH(bool, replaced);
        QFETCH(bool, archiveLeft);

        vezedtest::LogCapture log(common::LogLevel::Debug);
        const vezedtest::TempDir dir;
        const auto archivePath = dir.path() / "demo.zip";
        const auto tmpDir = dir.path() / "tmp" / "project";
        // The old main.qml below is always written to dir/project, so in the UnderMissingDirectory
        // row that folder is not the target and must still read "old" afterwards.
        const auto targetDir = target == Target::Existing ? dir.path() / "project" : dir.path() / "none" / "project";
        makeArchive(archive, archivePath.string());
        // Left over from an earlier unpack: must not end up in the new target.
        vezedtest::writeText(pathOf(tmpDir / "leftover.qml"), "Item {}\n");
        // Content already installed: it must survive every failed row and be replaced by the first
        // package entry on success.
        vezedtest::writeText(pathOf(dir.path() / "project" / "main.qml"), "old\n");

        // The extractor unpacks into tmpDir first and only then replaces targetDir, which is why a
        // failure leaves the old file intact.
        PackageExtractor extractor(pathOf(archivePath), pathOf(tmpDir), pathOf(targetDir), removeArchive);
        QSignalSpy extracted(&extractor, &PackageExtractor::extracted);
        extractor.extract();

        // extract() is called directly with no wait, so the one status must already be recorded by
        // the spy when it returns.
        QCOMPARE(extracted.count(), 1);
        QCOMPARE(extracted.first().at(0).value<PackageExtractor::ExtractStatus>(), expected);
        QCOMPARE(boost::filesystem::exists(archivePath), archiveLeft);
        // Read from dir/project in every row, so the UnderMissingDirectory row checks that the
        // untouched folder kept its old file.
        QCOMPARE(vezedtest::readFile((dir.path() / "project" / "main.qml").string()),
                 replaced ? vezedtest::packageEntries().front().content : std::string("old\n"));
        if (replaced) {
            // On success the target holds only the package: the leftover in tmpDir was not carried
            // along, and the temporary folder itself is gone.
            QVERIFY(!boost::filesystem::exists(targetDir / "leftover.qml"));
            QVERIFY(!boost::filesystem::exists(tmpDir));
            // The last package entry lies under lang/, so this shows that nested folders in the
            // archive are recreated in the target.
            QCOMPARE(vezedtest::readFile((targetDir / "lang" / "vezed_de.qm").string()),
                     vezedtest::packageEntries().back().content);
        }
        if (expected != PackageExtractor::EXTRACTSTATUS_OK) {
            // Each failing status logs a line naming the archive path in quotes, which the
            // Debug-level capture must catch.
            QVERIFY(log.contains("archive extraction \"" + archivePath.string() + "\" error: "));
        }
    }

    // A package is unpacked only when it is the one its digest names (checked on the very
    // file that is unpacked) and when it stays within the size cap; otherwise the target
    // stays, and nothing of the unpack is left.
    void digestAndSizeCapDecideTheUnpack_data()
    {
        QTest::addColumn<QString>("digest"); // "own", "own upper", "other" or ""
        QTest::addColumn<qint64>("cap");     // 0: none
        QTest::addColumn<PackageExtractor::ExtractStatus>("expected");
        // The zeros and "// new\n" as the disk takes them: whole blocks of 4 KiB.
        const qint64 content = 2 * 4 * 1024 * 1024 + 4096;
        QTest::newRow("its own digest") << "own" << qint64(0) << PackageExtractor::EXTRACTSTATUS_OK;
        QTest::newRow("its own digest in capitals") << "own upper" << qint64(0) << PackageExtractor::EXTRACTSTATUS_OK;
        QTest::newRow("another package's digest") << "other" << qint64(0) << PackageExtractor::EXTRACTSTATUS_NOT_BOUND;
        // No digest is set here, so the size cap is checked on its own; 1 MiB is far below the 8
        // MiB of zeros.
        QTest::newRow("zeros past the cap") << "" << qint64(1024 * 1024) << PackageExtractor::EXTRACTSTATUS_TOO_LARGE;
        // A cap one byte short of the counted size fails while a cap equal to it passes in the
        // next row, so the cap is inclusive.
        QTest::newRow("one byte past the cap") << "" << content - 1 << PackageExtractor::EXTRACTSTATUS_TOO_LARGE;
        // Digest and cap together: both checks must pass for the unpack to happen.
        QTest::newRow("just the cap") << "own" << content << PackageExtractor::EXTRACTSTATUS_OK;
    }

    void digestAndSizeCapDecideTheUnpack()
    {
        QFETCH(QString, digest);
        QFETCH(qint64, cap);
        QFETCH(PackageExtractor::ExtractStatus, expected);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        const vezedtest::TempDir dir;
        const auto archivePath = dir.path() / "demo.zip";
        const auto tmpDir = dir.path() / "tmp" / "project";
        const auto targetDir = dir.path() / "project";
        // Two 4 MiB runs of zeros put the unpacked size far above the 1 MiB cap row.
        const std::string zeros(4 * 1024 * 1024, '\0');
        vezedtest::writeZip(archivePath.string(), {{"main.qml", "// new\n"}, {"a.bin", zeros}, {"b.bin", zeros}});
        // A different archive in the shared m_dir, whose digest serves as the wrong one for the
        // "other" row.
        vezedtest::writeZip(m_dir.file("other.zip"), {{"main.qml", "// other\n"}});
        // Hex SHA-256 of a file's bytes, in the lower case that QByteArray::toHex gives; the "own
        // upper" row shows that capitals are accepted too.
        const auto sha256Of = [](const std::string &path) {
            return QCryptographicHash::hash(QByteArray::fromStdString(vezedtest::readFile(path)),
                                            QCryptographicHash::Sha256)
                .toHex();
        };
        vezedtest::writeText(pathOf(targetDir / "main.qml"), "old\n");

        PackageExtractor extractor(pathOf(archivePath), pathOf(tmpDir), pathOf(targetDir), true);
        // An empty digest column sets no expected digest at all.
        if (digest == "own") {
            extractor.setExpectedSha256(sha256Of(archivePath.string()));
        } else if (digest == "own upper") {
            extractor.setExpectedSha256(sha256Of(archivePath.string()).toUpper());
        } else if (digest == "other") {
            extractor.setExpectedSha256(sha256Of(m_dir.file("other.zip")));
        }
        // A zero cap means setSizeLimit is never called by this test.
        if (cap > 0) {
            extractor.setSizeLimit(static_cast<std::uintmax_t>(cap));
        }
        QSignalSpy extracted(&extractor, &PackageExtractor::extracted);
        extractor.extract();

        QCOMPARE(extracted.count(), 1);
        QCOMPARE(extracted.first().at(0).value<PackageExtractor::ExtractStatus>(), expected);
        // Whatever the outcome, the temporary unpack folder is removed.
        QVERIFY(!boost::filesystem::exists(tmpDir));
        if (expected == PackageExtractor::EXTRACTSTATUS_OK) {
            QCOMPARE(vezedtest::readFile((targetDir / "main.qml").string()), std::string("// new\n"));
            return;
        }
        QCOMPARE(vezedtest::readFile((targetDir / "main.qml").string()), std::string("old\n"));
        QVERIFY(!boost::filesystem::exists(targetDir / "a.bin"));
        // A refused package stays on disk although removeArchive was true.
        QVERIFY(boost::filesystem::exists(archivePath));
        // The two refusals log different reasons: the digest mismatch, or the cap in bytes, for
        // example "beyond the limit of 1048576 bytes".
        QVERIFY(log.contains(expected == PackageExtractor::EXTRACTSTATUS_NOT_BOUND
                                 ? "is not the one of its signed descriptor entry, nothing unpacked"
                                 : "beyond the limit of " + std::to_string(cap) + " bytes"));
    }

    // The package unpacked is the file whose digest was checked: another one put in its place
    // by name after the check is never read, and the archive is still removed by name.
    void fileSwappedAfterTheCheckIsNotUnpacked()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        const vezedtest::TempDir dir;
        const auto archivePath = dir.path() / "demo.zip";
        const auto swapPath = dir.path() / "swap.zip";
        const auto targetDir = dir.path() / "project";
        // Two valid archives that differ only in main.qml, so the file in the target tells which
        // one was unpacked.
        vezedtest::writeZip(archivePath.string(), {{"main.qml", "// checked\n"}});
        vezedtest::writeZip(swapPath.string(), {{"main.qml", "// swapped in\n"}});
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray::fromStdString(vezedtest::readFile(archivePath.string())),
                                     QCryptographicHash::Sha256)
                .toHex();

        PackageExtractor extractor(pathOf(archivePath), pathOf(dir.path() / "tmp" / "project"), pathOf(targetDir),
                                   true);
        // The digest is that of demo.zip as written, before any swap.
        extractor.setExpectedSha256(digest);
        int swaps = 0;
        // The hook runs between the digest check and the unpack and renames swap.zip over
        // demo.zip; the counter shows it ran exactly once.
        extractor.setBeforeUnpack([&] {
            boost::filesystem::rename(swapPath, archivePath);
            ++swaps;
        });
        QSignalSpy extracted(&extractor, &PackageExtractor::extracted);
        extractor.extract();

        QCOMPARE(swaps, 1);
        QCOMPARE(extracted.count(), 1);
        QCOMPARE(extracted.first().at(0).value<PackageExtractor::ExtractStatus>(), PackageExtractor::EXTRACTSTATUS_OK);
        // The checked content arrives although the name demo.zip pointed at the swapped file by
        // then, so the unpack read the same file the digest was computed on.
        QCOMPARE(vezedtest::readFile((targetDir / "main.qml").string()), std::string("// checked\n"));
    }

    // A package that would expand beyond the disk, or whose entry writes more than it
    // declares, is no package: the installed project stays and no partial unpack is left.
    void unpackLimitsKeepTheInstalledProject_data()
    {
        // When lie is set, the first entry's size claims are rewritten to 16 bytes while the entry
        // still holds 4 MiB.
        QTest::addColumn<bool>("lie");
        QTest::addColumn<qint64>("freeBeyondDeclared"); // what the pretended disk has spare
        QTest::addColumn<PackageExtractor::ExtractStatus>("expected");
        // The free-space rows hinge on this constant: free space must reach the declared size plus
        // the whole margin.
        const auto margin = static_cast<qint64>(common::utils::ZipUnpacker::FREE_SPACE_MARGIN);
        // -1 makes the free-space source report a quarter of the declared size, 2 MiB against 8
        // MiB.
        QTest::newRow("expands beyond the free space")
            << false << qint64(-1) << PackageExtractor::EXTRACTSTATUS_EXTRACT_ERROR;
        // Room for the declared 8 388 608 bytes plus one byte less than the margin is still
        // refused.
        QTest::newRow("fits without the margin")
            << false << margin - 1 << PackageExtractor::EXTRACTSTATUS_EXTRACT_ERROR;
        QTest::newRow("fits with the margin") << false << margin << PackageExtractor::EXTRACTSTATUS_OK;
        // Plenty of room, so only the entry's false size claim can make this row fail.
        QTest::newRow("entry writes past its size")
            << true << margin * 100 << PackageExtractor::EXTRACTSTATUS_EXTRACT_ERROR;
    }

    void unpackLimitsKeepTheInstalledProject()
    {
        QFETCH(bool, lie);
        QFETCH(qint64, freeBeyondDeclared);
        QFETCH(PackageExtractor::ExtractStatus, expected);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        const vezedtest::TempDir dir;
        const auto archivePath = dir.path() / "demo.zip";
        const auto tmpDir = dir.path() / "tmp" / "project";
        const auto targetDir = dir.path() / "project";
        // Two 4 MiB entries of spaces, so the archive declares 8 388 608 bytes in all.
        const std::string page(4 * 1024 * 1024, ' ');
        vezedtest::writeZip(archivePath.string(), {{"main.qml", page}, {"pages/Page1.qml", page}});
        const std::uintmax_t declared = 2 * page.size();
        if (lie) {
            std::string bytes = vezedtest::readFile(archivePath.string());
            // find returns the first central-directory record, so only the first entry's two size
            // claims are rewritten: the one in its local header at the start of the file and the
            // one in its central record.
            const std::size_t central = bytes.find(std::string("PK\x01\x02", 4));
            for (const std::size_t at : {std::size_t{22}, central + 24}) {
                bytes.replace(at, 4, std::string("\x10\0\0\0", 4)); // 16 bytes claimed
            }
            vezedtest::writeFile(archivePath.string(), bytes);
        }
        vezedtest::writeText(pathOf(targetDir / "main.qml"), "old\n");

        PackageExtractor extractor(pathOf(archivePath), pathOf(tmpDir), pathOf(targetDir), true);
        // The extractor asks this source instead of the real disk; the path passed in is ignored,
        // and the answer is declared / 4 for -1 and otherwise declared plus the row's spare bytes.
        extractor.setFreeSpaceSource([&](const boost::filesystem::path &) {
            return freeBeyondDeclared < 0 ? declared / 4 : declared + static_cast<std::uintmax_t>(freeBeyondDeclared);
        });
        QSignalSpy extracted(&extractor, &PackageExtractor::extracted);
        extractor.extract();

        QCOMPARE(extracted.count(), 1);
        QCOMPARE(extracted.first().at(0).value<PackageExtractor::ExtractStatus>(), expected);
        QVERIFY(!boost::filesystem::exists(tmpDir));
        if (expected == PackageExtractor::EXTRACTSTATUS_OK) {
            QVERIFY(vezedtest::readFile((targetDir / "main.qml").string()) == page);
            return;
        }
        QCOMPARE(vezedtest::readFile((targetDir / "main.qml").string()), std::string("old\n"));
        QVERIFY(!boost::filesystem::exists(targetDir / "pages"));
        // The refused package stays on disk and no pages/ folder appears, so nothing was half
        // moved in.
        QVERIFY(boost::filesystem::exists(archivePath));
        QVERIFY(log.contains("archive extraction \"" + archivePath.string() + "\" error: "));
        // Only the free-space refusals are checked for the declared total; the lie row is not.
        if (!lie) {
            QVERIFY(log.contains("archive declares " + std::to_string(declared) + " bytes, "));
        }
    }

    // Run as the download manager runs it: moved to a thread of its own, result queued back.
    void reportsFromItsOwnThread()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        const vezedtest::TempDir dir;
        vezedtest::writeZip(dir.file("demo.zip"), vezedtest::packageEntries());
        // Mirrors the download manager: the extractor lives on its own thread, extract starts when
        // the thread does, and the thread's finish deletes it.
        QThread thread;
        auto *extractor =
            new PackageExtractor(QString::fromStdString(dir.file("demo.zip")), QString::fromStdString(dir.file("tmp")),
                                 QString::fromStdString(dir.file("project")), true);
        extractor->moveToThread(&thread);
        connect(&thread, &QThread::started, extractor, &PackageExtractor::extract);
        // deleteLater on finished frees the extractor; the destructor's log line checked at the
        // end shows that it ran.
        connect(&thread, &QThread::finished, extractor, &QObject::deleteLater);
        QThread *resultThread = nullptr;
        PackageExtractor::ExtractStatus result = PackageExtractor::EXTRACTSTATUS_UNKNOWN_ERROR;
        // receiver stays on the test's thread, so the queued lambda runs there and resultThread
        // records the main thread rather than the worker.
        QObject receiver;
        connect(
            extractor, &PackageExtractor::extracted, &receiver,
            [&](PackageExtractor::ExtractStatus status) {
                resultThread = QThread::currentThread();
                result = status;
            },
            Qt::QueuedConnection);

        thread.start();
        // QTRY_VERIFY_WITH_TIMEOUT spins the event loop, which is what delivers the queued result;
        // it waits up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(resultThread != nullptr, 10000);
        // quit and then wait end the worker's loop before the checks, so that the deletion has had
        // its chance to run.
        thread.quit();
        QVERIFY(thread.wait(10000));

        QCOMPARE(resultThread, QThread::currentThread());
        QCOMPARE(result, PackageExtractor::EXTRACTSTATUS_OK);
        QVERIFY(boost::filesystem::exists(dir.path() / "project" / "pages" / "Page1.qml"));
        QVERIFY(log.contains("PackageExtractor::~PackageExtractor()"));
    }

    // The one way a target is replaced, for downloaded files and unpacked projects alike.
    void replacingKeepsTheOldTargetUnlessTheNewTakesItsPlace_data()
    {
        QTest::addColumn<QString>("old");         // "", "file" or "dir"
        QTest::addColumn<QString>("replacement"); // "file", "dir" or "" (missing)
        // Each row pairs what stands at the target with what replaces it; a missing replacement
        // must leave the old target as it was.
        QTest::newRow("file over file") << "file"
                                        << "file";
        QTest::newRow("directory over directory") << "dir"
                                                  << "dir";
        QTest::newRow("directory where nothing was") << ""
                                                     << "dir";
        QTest::newRow("missing replacement keeps the file") << "file"
                                                            << "";
        QTest::newRow("missing replacement keeps the directory") << "dir"
                                                                 << "";
    }

    void replacingKeepsTheOldTargetUnlessTheNewTakesItsPlace()
    {
        QFETCH(QString, old);
        QFETCH(QString, replacement);
        namespace fs = boost::filesystem;
        const vezedtest::TempDir dir;
        const fs::path target = dir.path() / "target";
        const fs::path source = dir.path() / "new";
        // make writes a plain file, or a folder holding content.txt; an empty kind creates
        // nothing.
        const auto make = [](const QString &kind, const fs::path &path, const std::string &content) {
            if (kind == "file") {
                vezedtest::writeFile(path.string(), content);
            } else if (kind == "dir") {
                fs::create_directories(path);
                vezedtest::writeFile((path / "content.txt").string(), content);
            }
        };
        make(old, target, "old");
        make(replacement, source, "new");
        const auto contentOf = [](const QString &kind, const fs::path &path) {
            return vezedtest::readFile(kind == "dir" ? (path / "content.txt").string() : path.string());
        };

        bool thrown = false;
        try {
            // replacePath reports a missing replacement by throwing filesystem_error; every other
            // row must not throw.
            vezed::replacePath(target, source);
        } catch (const fs::filesystem_error &) {
            thrown = true;
        }

        QCOMPARE(thrown, replacement.isEmpty());
        // With no replacement, the old kind is read back and must say "old"; otherwise the new
        // kind is read and must say "new".
        QCOMPARE(contentOf(replacement.isEmpty() ? old : replacement, target), replacement.isEmpty() ? "old" : "new");
        // The source path is gone in every row, either moved into place or never there.
        QVERIFY(!fs::exists(source));
        // Nothing set aside stays behind.
        QCOMPARE(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }

private:
    // A Critical-level capture that lives as long as the test object, beside the Debug-level
    // captures each test opens for itself.
    vezedtest::LogCapture m_quiet{common::LogLevel::Critical};
    // Shared by all tests: scratch.zip and other.zip are written here, outside each test's own
    // TempDir.
    vezedtest::TempDir m_dir;
};

// Runs without a GUI application; the tests need only the Qt core event loop and threads.
QTEST_GUILESS_MAIN(PackageExtractorTest)
#include "PackageExtractorTest.moc"
