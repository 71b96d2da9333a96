// The reference project exists twice: among the program's resources under qml/ and as the
// package the update server publishes. Both come from one source; these cases hold them equal
// and check that the project's compiled German translation covers its pages.
#include "common/utils/ZipUnpacker.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTranslator>

namespace {

// Every file below `root`, by its path relative to it, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
        }
    }
    return files;
}

QMap<QString, QByteArray> publishedPackage(const vezedtest::TempDir &target)
{
    common::utils::ZipUnpacker(VEZED_DEMO_PACKAGE, boost::none).extract(target.path(), false);
    return filesBelow(QString::fromStdString(target.path().string()));
}

TEST(ReferenceProjectPackage, PackageHoldsTheEmbeddedFilesByteForByte)
{
    const vezedtest::TempDir target;
    const QMap<QString, QByteArray> published = publishedPackage(target);
    const QMap<QString, QByteArray> embedded = filesBelow(QStringLiteral(":/qml"));

    EXPECT_EQ(published.keys(), embedded.keys());
    for (auto it = published.cbegin(); it != published.cend(); ++it) {
        EXPECT_TRUE(embedded.value(it.key()) == it.value()) << it.key().toStdString() << " differs";
    }
    // The entry page, its global data and the compiled translations are among them.
    for (const char *file : {"main.qml", "global.qml", "pages/mainPage.qml", "lang/de.qm", "lang/pl.qm"}) {
        EXPECT_TRUE(published.contains(QString::fromLatin1(file))) << file;
    }
}

struct Translated {
    const char *language;
    const char *context;
    const char *source;
    const char *translation;
};

class ReferenceProjectTranslation : public ::testing::TestWithParam<Translated> {};

// The published copy, as the program loads it: "<language>.qm" from the project's lang directory.
TEST_P(ReferenceProjectTranslation, PageTextTranslates)
{
    const vezedtest::TempDir target;
    publishedPackage(target);
    const Translated &text = GetParam();
    QTranslator translator;
    ASSERT_TRUE(
        translator.load(QString::fromLatin1(text.language), QString::fromStdString((target.path() / "lang").string())));
    EXPECT_EQ(translator.translate(text.context, text.source).toStdString(), text.translation);
}

INSTANTIATE_TEST_SUITE_P(
    PagesAndComponents, ReferenceProjectTranslation,
    ::testing::Values(Translated{"de", "mainPage", "Demo Project", "Demoprojekt"},
                      Translated{"de", "mainPage", "Communication Statistics", "Kommunikationsstatistik"},
                      Translated{"de", "statisticsPage", "Error", "Fehler"},
                      Translated{"de", "statisticsPage", "Access Granted", "Zugriff gewährt"},
                      Translated{"de", "profilePage", "The Newest Available Version:", "Neueste verfügbare Version:"},
                      Translated{"de", "logicVisualizationPage", "Pump running", "Pumpe läuft"},
                      Translated{"de", "logicChartsPage", "Back", "Zurück"},
                      Translated{"pl", "statisticsPage", "Error", "Błąd"},
                      Translated{"pl", "mainPage", "Logic Charts", "Wykresy logiki"},
                      Translated{"de", "statisticsPage",
                                 "Communication Lost Since:", "Kommunikation unterbrochen seit:"},
                      Translated{"pl", "QualityNote", "stale for %1", "nieaktualne od %1"}));

} // namespace
