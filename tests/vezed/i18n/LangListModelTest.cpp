// The language record's properties as the language page shows them, and the language list:
// lookups by locale, the one removal and one insertion a new list makes, and what a view
// asking outside the rows or roles gets.
#include "vezed/i18n/LangListModel.h"
#include "vezed/i18n/LangInfo.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using vezed::i18n::LangInfo;
using vezed::i18n::LangInfosPtr;
using vezed::i18n::LangListModel;

namespace {

// Only the language is set, so QLocale picks that language's default territory, as the data rows
// show (Polish gives pl_PL).
QSharedPointer<LangInfo> languageOf(QLocale::Language language)
{
    return QSharedPointer<LangInfo>::create(QLocale(language, QLocale::AnyScript, QLocale::AnyTerritory));
}

LangInfosPtr listOf(std::initializer_list<QLocale::Language> languages)
{
    // create gives a non-null list, filled in the order given; a default LangInfosPtr is null, and
    // the data rows use that as a separate case.
    auto list = LangInfosPtr::create();
    for (const QLocale::Language language : languages) {
        list->append(languageOf(language));
    }
    return list;
}

} // namespace

class LangListModelTest : public QObject {
    Q_OBJECT

private slots:
    void recordShowsItsLocale_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("nativeName");
        QTest::addColumn<QString>("englishName");
        QTest::addColumn<QString>("localeName");

        // The expected strings come from Qt's locale data: English defaults to the United States,
        // hence "American English" and en_US.
        QTest::newRow("English") << QLocale::English << "en"
                                 << "American English"
                                 << "English"
                                 << "en_US";
        QTest::newRow("Polish") << QLocale::Polish << "pl"
                                << "polski"
                                << "Polish"
                                << "pl_PL";
        QTest::newRow("German") << QLocale::German << "de"
                                << "Deutsch"
                                << "German"
                                << "de_DE";
    }

    void recordShowsItsLocale()
    {
        QFETCH(QLocale::Language, language);

        const auto info = languageOf(language);
        // QTEST compares against the named column of the current data row.
        QTEST(info->property("tag").toString(), "tag");
        QTEST(info->property("nativeName").toString(), "nativeName");
        QTEST(info->property("englishName").toString(), "englishName");
        QTEST(info->property("localeName").toString(), "localeName");
    }

    void recordsAreEqualByLocale()
    {
        QVERIFY(*languageOf(QLocale::Polish) == *languageOf(QLocale::Polish));
        QVERIFY(*languageOf(QLocale::Polish) != *languageOf(QLocale::German));
        // A default-constructed record holds the default QLocale.
        QCOMPARE(LangInfo().getLocale(), QLocale());
    }

    void rowOfALanguage_data()
    {
        QTest::addColumn<bool>("null");
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("row");

        QTest::newRow("first") << false << QLocale::English << 0;
        // Polish is at rows 1 and 3; the lookup gives the first match.
        QTest::newRow("first of two equal") << false << QLocale::Polish << 1;
        QTest::newRow("absent") << false << QLocale::French << -1;
        // A null record gives -1 instead of a row.
        QTest::newRow("null") << true << QLocale::English << -1;
    }

    void rowOfALanguage()
    {
        QFETCH(bool, null);
        QFETCH(QLocale::Language, language);

        LangListModel model;
        model.updateModel(listOf({QLocale::English, QLocale::Polish, QLocale::German, QLocale::Polish}));
        // Another record of the same locale: the row is found by equality, not identity.
        const auto wanted = languageOf(language);
        // wanted is a new record, not one held by the list.
        QTEST(model.getLangInfoIdx(null ? nullptr : wanted.data()), "row");
    }

    void newListReplacesTheRowsInOneStepEach_data()
    {
        QTest::addColumn<LangInfosPtr>("before");
        QTest::addColumn<LangInfosPtr>("after");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("insertions");

        const auto three = listOf({QLocale::English, QLocale::German, QLocale::Polish});
        // A null previous list has nothing to remove, and the whole new list arrives in a single
        // rowsInserted.
        QTest::newRow("into an empty list") << LangInfosPtr() << three << 0 << 1;
        QTest::newRow("over rows") << listOf({QLocale::English}) << three << 1 << 1;
        // Both an empty list and a null pointer clear the rows with a single removal and no
        // insertion.
        QTest::newRow("empty list") << three << LangInfosPtr::create() << 1 << 0;
        QTest::newRow("null list") << three << LangInfosPtr() << 1 << 0;
    }

    void newListReplacesTheRowsInOneStepEach()
    {
        QFETCH(LangInfosPtr, before);
        QFETCH(LangInfosPtr, after);

        LangListModel model;
        model.updateModel(before);
        // The spies are attached after the first update, so only the signals of the replacement
        // are counted.
        QSignalSpy removed(&model, &LangListModel::rowsRemoved);
        QSignalSpy inserted(&model, &LangListModel::rowsInserted);
        model.updateModel(after);

        QTEST(static_cast<int>(removed.count()), "removals");
        QTEST(static_cast<int>(inserted.count()), "insertions");
        if (!removed.isEmpty()) {
            // rowsRemoved carries parent, first and last row; the removal spans row 0 to the last
            // old row, so rows 0 to 0 when the list held only English. before is never null here,
            // because a null list has nothing to remove.
            QCOMPARE(removed.front().at(1).toInt(), 0);
            QCOMPARE(removed.front().at(2).toInt(), static_cast<int>(before->size()) - 1);
        }
        // A null new list leaves zero rows.
        const qsizetype rows = after.isNull() ? 0 : after->size();
        QCOMPARE(model.rowCount(), static_cast<int>(rows));
        for (int row = 0; row < rows; ++row) {
            // Rows follow the order of the new list.
            QCOMPARE(model.data(model.index(row), LangListModel::TagRole).toString(), after->at(row)->getTag());
        }
    }

    void rolesAreNamedForThePages()
    {
        const LangListModel model;
        const QHash<int, QByteArray> expected{
            {257, "tag"}, {258, "nativeName"}, {259, "englishName"}, {260, "localeName"}};
        QCOMPARE(model.roleNames(), expected);
    }

    void outsideTheRowsOrRolesIsEmpty_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");

        // Row -1 gives an invalid index, 261 is one past the last role, and 256 is Qt::UserRole,
        // just below the first.
        QTest::newRow("no row") << -1 << 257;
        QTest::newRow("role past the table") << 0 << 261;
        QTest::newRow("role before the table") << 1 << 256;
    }

    void outsideTheRowsOrRolesIsEmpty()
    {
        QFETCH(int, row);
        QFETCH(int, role);

        LangListModel model;
        model.updateModel(listOf({QLocale::English, QLocale::Polish}));
        // data() logs this debug line naming the role and row; ignoreMessage fails the test if the
        // line is not printed.
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QString("LangListModel::data() - role %1 or index %2 out of range").arg(role).arg(row)));
        // Out of range, data() gives an invalid QVariant.
        QVERIFY(!model.data(model.index(row), role).isValid());
    }
};

QTEST_GUILESS_MAIN(LangListModelTest)

#include "LangListModelTest.moc"
