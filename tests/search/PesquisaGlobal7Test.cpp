/*
 * Drives the modal search window end to end against the nine rows of the fixture database. A test
 * registers its steps with whenShown and then calls Open, which blocks in the window's own event
 * loop; the steps run inside that call, and the value Open returns is checked after it. The steps
 * use real clicks and keys as well as direct calls, and read results from the window's dataset.
 * The window under test is reused between openings in some tests, so what it keeps or resets is
 * covered too.
 */
#include "SearchTestSupport.h"
#include "tests/support/PicturesForALook.h"

#include "platform/data/ClientDataSet.h"
#include "platform/Error.h"
#include "search/C_PesquisaGlobal7.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

using namespace r08;
using namespace r08::search;
using namespace r08::testing;

namespace {

// Column order matters: Open's second argument is a 1-based position here, so 1 returns the id (2
// for China) and 2 returns the code (CHN). There is no ORDER BY, so any ordering seen comes from
// the window.
const QString destinationSql =
    QStringLiteral("SELECT ID_DESTINO_ABATE, SIGLA \"Destino\", DESCRICAO \"Descrição\" FROM VORNA_PEC.DESTINO_ABATE");

using Lookup = search::TF_PesquisaGlobal7;

// Reads the dataset rather than the grid, in dataset order, so it checks both which rows were
// found and how they are sorted.
QStringList column(const Lookup& f, const QString& name)
{
    QStringList values;
    const platform::data::ClientDataSet* cds = f.cdsMain();
    for (int row = 0; row < cds->recordCount(); ++row)
        values << cds->value(row, cds->fieldIndex(name)).toString();
    return values;
}

// Clicks the middle of the header section, clear of the edges where a press would start a resize.
// A missing title is recorded as a failure without stopping the caller.
void clickTitle(Lookup& f, const QString& title)
{
    QHeaderView* header = f.DBGrid1->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (f.DBGrid1->model()->headerData(c, Qt::Horizontal).toString() == title) {
            const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            return;
        }
    }
    ADD_FAILURE() << "no title " << title.toStdString();
}

using SingleChoice = SearchDatabase;

TEST_F(SingleChoice, OrderingAndSearchKeepEachOther)
{
    Lookup f;
    f.RadioMaiuscula->setChecked(true);
    const auto answered = whenShown(&f, [&] {
        EXPECT_EQ(column(f, "Destino").size(), 9) << "the window opens with the whole result";
        clickTitle(f, "Descrição");
        // The order is by character code with nulls first: NUL has no description, "100%" precedes
        // letters, "CAÇÃO" precedes "China" because A sorts before h, and lower-case "cação" comes
        // last.
        EXPECT_EQ(column(f, "Destino"),
                  (QStringList{"NUL", "PCT", "ARG", "CAÇ", "CHN", "OES", "RUS", "EU", "cac"}));

        f.Word_Search->setText("a");
        f.B_LocalizaClick();
        // Upper-case folding lets "a" match "CAÇÃO GRANDE" as well as "China". NUL drops out
        // because its description is null, OES because "D'Oeste" has no a.
        EXPECT_EQ(column(f, "Destino"), (QStringList{"PCT", "ARG", "CAÇ", "CHN", "RUS", "EU", "cac"}))
            << "the search keeps the title's ordering";

        clickTitle(f, "Destino");
        EXPECT_EQ(column(f, "Destino"), (QStringList{"ARG", "CAÇ", "CHN", "EU", "PCT", "RUS", "cac"}))
            << "the ordering keeps the search";
        clickTitle(f, "Destino");
        EXPECT_EQ(column(f, "Destino").first(), "ARG") << "a second click orders the same way";

        const QStringList lines = f.statement();
        EXPECT_EQ(lines.count("/* Clausula WHERE */"), 1);
        EXPECT_EQ(lines.count("/* Clausula ORDER BY */"), 1);
        EXPECT_EQ(lines.last(), "ORDER BY \"Destino\"");
    });
    // The steps leave the window open, so ShownSteps rejects it, and a cancelled Open yields an
    // invalid QVariant.
    EXPECT_FALSE(f.Open(destinationSql, 2, 3, 3, search::pgWordSearch, QString()).isValid());
}

TEST_F(SingleChoice, PlainListAcceptsTheCurrentRowKeepingItsType)
{
    Lookup f;
    f.Word_Search->setText("zzz");
    const auto answered = whenShown(&f, [&] {
        EXPECT_TRUE(f.Panel1->isHidden());
        EXPECT_TRUE(f.B_Localiza->isHidden());
        EXPECT_TRUE(f.DBGrid1->hasFocus());
        EXPECT_EQ(column(f, "Destino").first(), "ARG") << "ordered by OrderField";
        QTest::keyClick(f.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(f.cdsMain()->recordCount(), 9) << "F3 does nothing in a plain list";
        // Sorted by code the list starts ARG, CAÇ, CHN, so row index 2 is CHN. Return then accepts
        // that current row.
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(2, 1));
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    // The blanks around the order field must be ignored for the column to be found.
    const QVariant id = f.Open(destinationSql, 1, 2, 3, pgSingle, "  Destino ");
    EXPECT_EQ(id, QVariant(qlonglong(2))) << "the third row by code is CHN, id 2";
    EXPECT_TRUE(id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::Int) << id.typeName();

    // The first ShownSteps is still in scope, but its timer stopped once its steps ran, so it does
    // not interfere with this second opening.
    const auto answered2 = whenShown(&f, [&] {
        const QRect cell = f.DBGrid1->visualRect(f.DBGrid1->model()->index(0, 1));
        doubleClick(f.DBGrid1->viewport(), cell.center());
    });
    // With no order field the rows come unsorted and EU is first. ARG here would mean the ordering
    // of the previous opening had leaked into this one.
    EXPECT_EQ(f.Open(destinationSql, 2, 2, 3, pgSingle, QString()), QVariant("EU"));
}

TEST_F(SingleChoice, OneRowFoundAcceptsAndAnEmptyListGivesNull)
{
    Lookup f;
    f.RadioIdentico->setChecked(true);
    f.Word_Search->setText("China");
    const auto answered = whenShown(&f, [&] {
        EXPECT_EQ(f.cdsMain()->recordCount(), 9) << "the kept text is not applied on opening";
        EXPECT_TRUE(f.Word_Search->hasFocus());
        QTest::keyClick(f.Word_Search, Qt::Key_Return);
    });
    // The exact search for "China" leaves one row, so Return in the search box accepts it at once,
    // with no further key or click.
    EXPECT_EQ(f.Open(destinationSql, 2, 3, 3, search::pgWordSearch, QString()), QVariant("CHN"));

    const std::function<void()> accepts[] = {
        [&] { QTest::mouseClick(f.B_OK, Qt::LeftButton); },
        [&] { doubleClick(f.DBGrid1->viewport(), QPoint(20, 20)); },
    };
    for (const auto& accept : accepts) {
        f.Word_Search->setText("zzz");
        const auto answered2 = whenShown(&f, [&] {
            QTest::keyClick(f.Word_Search, Qt::Key_Return);
            EXPECT_EQ(f.cdsMain()->recordCount(), 0);
            EXPECT_TRUE(f.DBGrid1->hasFocus()) << "no rows: the focus moves to the grid";
            accept();
            // Needed to tell accepting from cancelling: had the window stayed open, ShownSteps
            // would reject it and the result would be null just the same.
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_TRUE(f.Open(destinationSql, 2, 3, 3, search::pgWordSearch, QString()).isNull());
    }
}

TEST_F(SingleChoice, RowIdIsNeitherShownNorSearchableButCanBeReturned)
{
    Lookup f;
    const QString sql = "SELECT ROWID, SIGLA \"Destino\" FROM VORNA_PEC.DESTINO_ABATE";
    const auto answered = whenShown(&f, [&] {
        // A failed ASSERT leaves only this lambda; ShownSteps then rejects the window and the test
        // goes on after Open.
        ASSERT_EQ(f.cdsMain()->fieldNames().first().toUpper(), "ROWID");
        EXPECT_TRUE(f.DBGrid1->isColumnHidden(0));
        EXPECT_EQ(f.ComboBox1->count(), 1);
        EXPECT_EQ(f.ComboBox1->currentText(), "Destino");
        f.Word_Search->setText("C");
        f.B_LocalizaClick();
        EXPECT_TRUE(f.DBGrid1->isColumnHidden(0)) << "hidden again after every opening";
        // Sorted by Destino, the matches for "C" begin CAÇ, CHN, so row 1 is CHN. Column 1 is used
        // because column 0 is hidden, yet the value returned comes from that hidden column.
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(1, 1));
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    const QVariant rowId = f.Open(sql, 1, 2, 1, search::pgWordSearch, "Destino");
    EXPECT_EQ(rowId.toLongLong(), db.value("SELECT ROWID FROM DESTINO_ABATE WHERE SIGLA = 'CHN'").toLongLong());
}

TEST_F(SingleChoice, ColumnNamesAreExactIdentifiersAndBadRequestsFailClearly)
{
    Lookup f;
    // Blanks, accents and lower case: the name only works as a quoted identifier.
    const QString sql = "SELECT SIGLA \"código do destino\", DESCRICAO FROM VORNA_PEC.DESTINO_ABATE";
    const auto answered = whenShown(&f, [&] {
        EXPECT_EQ(column(f, "código do destino").first(), "ARG");
        clickTitle(f, "DESCRICAO");
        clickTitle(f, "código do destino");
        EXPECT_TRUE(boxes.messages().empty());
        EXPECT_EQ(column(f, "código do destino").first(), "ARG");
        EXPECT_EQ(f.ComboBox1->currentText(), "código do destino")
            << "a preselection past the list falls back to the first";
        EXPECT_EQ(f.ComboBox2->currentText(), "Iniciado");
        f.RadioIdentico->setChecked(true);
        f.Word_Search->setText("RU");
        // "RU" begins just one code, RUS, so the search itself accepts the row and closes the
        // window.
        f.B_LocalizaClick();
    });
    EXPECT_EQ(f.Open(sql, 1, 7, 0, search::pgWordSearch, " código do destino "), QVariant("RUS"));

    const auto answered2 = whenShown(&f, [] {});
    // Both requests must throw before the window appears: the first asks for column 3 of a
    // two-column result, the second names a column that does not exist.
    answered2->expectNever();
    EXPECT_THROW(f.Open(sql, 3, 1, 1, search::pgWordSearch, QString()), Error);
    EXPECT_THROW(f.Open("SELECT NAO_EXISTE FROM DUAL", 1, 1, 1, search::pgWordSearch, QString()), Error);
}

TEST_F(SingleChoice, DatabaseErrorsLeaveTheWindowUsable)
{
    Lookup f;
    f.RadioMaiuscula->setChecked(true);
    const auto answered = whenShown(&f, [&] {
        // Renaming the table makes the search and the title click below fail in turn, one error
        // box each. The click also needs the header titles to survive the failed search.
        db.exec("ALTER TABLE DESTINO_ABATE RENAME TO DESTINO_ABATE_FORA");
        f.Word_Search->setText("a");
        f.B_LocalizaClick();
        clickTitle(f, "Destino");
        ASSERT_EQ(boxes.messages().size(), 2u);
        EXPECT_EQ(boxes.messages()[0].kind, forms::MessageKind::Error);
        EXPECT_EQ(boxes.messages()[1].kind, forms::MessageKind::Error);
        EXPECT_EQ(f.cdsMain()->recordCount(), 0);
        // A busy cursor left behind by a failed query would show up here.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(f.isVisible());

        db.exec("ALTER TABLE DESTINO_ABATE_FORA RENAME TO DESTINO_ABATE");
        f.Word_Search->setText("i");
        f.B_LocalizaClick();
        EXPECT_EQ(boxes.messages().size(), 2u);
        // "I" occurs in the descriptions of EU, CHN, RUS and ARG. They come back sorted by code
        // because the title click took effect in the statement even though its query failed.
        EXPECT_EQ(column(f, "Destino"), (QStringList{"ARG", "CHN", "EU", "RUS"}))
            << "the search and the ordering edit the statement left by the failures";
    });
    f.Open(destinationSql, 2, 3, 3, search::pgWordSearch, QString());
}

} // namespace

namespace {

TEST_F(SingleChoice, WindowAsDrawn)
{
    Lookup f;
    const auto answered = whenShown(&f, [&] {
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(2, 1));
        // Lets pending layout and paint events finish before the window is captured.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(pictureForALook("search-lookup.png")));
        EXPECT_FALSE(f.DBGrid1->verticalHeader()->isHidden()) << "the row indicator";
        EXPECT_TRUE(f.DBGrid1->horizontalHeader()->font().bold());
    });
    f.Open(destinationSql, 2, 3, 3, search::pgWordSearch, "Destino");
}

} // namespace
