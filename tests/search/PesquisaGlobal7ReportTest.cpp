/*
 * Drives the pick-list window through real clicks and keys against a small database and checks
 * what Open hands back, what the grid shows and how it is drawn. A test fills parametrosPesquisa,
 * arranges a callback with whenShown, then calls Open; the callback acts on the window while Open
 * is still running, and Open's result is checked afterwards. That result has three shapes: nullopt
 * for a cancel, an empty list for OK without a choice, or the chosen codes. The request is back at
 * its defaults once Open ends, so a window used again needs a new request first.
 */
#include "SearchTestSupport.h"
#include "tests/support/PicturesForALook.h"

#include "platform/data/ClientDataSet.h"
#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "search/C_PesquisaGlobal7Report.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

using namespace r08;
using namespace r08::search;
using namespace r08::testing;

namespace {

const QString destinationSql = QStringLiteral(
    "SELECT 0 SEL, SIGLA \"Destino\", DESCRICAO \"Descrição\", ATIVO FROM VORNA_PEC.DESTINO_ABATE "
    "WHERE TIPO_DESTINO = 'P' ORDER BY PRIORIDADE");

using Pick = search::TF_PesquisaGlobal7Report;

// Reads the data set behind the grid, not the grid's cells, so the codes come in result order. The
// statement must alias its code column as "Destino", because the lookup goes by that name.
QStringList shownCodes(const Pick& f)
{
    QStringList codes;
    const platform::data::ClientDataSet* cds = f.cdsMain();
    const int column = cds->fieldIndex(QStringLiteral("Destino"));
    for (int row = 0; row < cds->recordCount(); ++row)
        codes << cds->value(row, column).toString();
    return codes;
}

// Codes of the rows whose SEL value is 1, in result order whatever order they were ticked in. It
// fits only statements that select a SEL column.
QStringList ticks(const Pick& f)
{
    QStringList ticked;
    const platform::data::ClientDataSet* cds = f.cdsMain();
    for (int row = 0; row < cds->recordCount(); ++row)
        if (cds->value(row, cds->fieldIndex(QStringLiteral("SEL"))).toInt() == 1)
            ticked << cds->value(row, cds->fieldIndex(QStringLiteral("Destino"))).toString();
    return ticked;
}

// Ticks through the model's check state, as a view would, and ticks() then sees it as SEL = 1.
// Column 0 has to be SEL, and row counts within the rows now shown, so a new search or filter
// changes which record it means. A failed assertion leaves only this helper; the calling test goes
// on.
void tick(Pick& f, int row)
{
    QAbstractItemModel* model = f.cxGrid1->model();
    ASSERT_TRUE(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
}

// Sets just the statement and the choice mode. Field, operator and activity column keep their
// present values, so a test that needs others assigns them after this call and before Open.
void request(Pick& f, const QString& sql, bool multi = true)
{
    f.parametrosPesquisa.Sql = sql;
    f.parametrosPesquisa.utilizaMultiplasSelecao = multi;
}

// Field numbers count from the code column in both statement shapes: with or without a leading
// SEL, "Destino" is 1 and "Descrição" is 2. That is why the defaults return the code and search
// the description in multiple and single choice alike.
bool isDefault(const search::TParametrosPesquisa& p)
{
    return p.Sql.isEmpty() && p.ResultField == QVariant(1) && p.DefaultField == QVariant(2)
        && p.DefaultOperator == QVariant(3) && p.nomeCampoAtivo.isEmpty() && p.Style == search::pgWordSearch
        && !p.utilizaMultiplasSelecao;
}

using PickList = SearchDatabase;

// Runs each mode and operator on typed text with quotes, wildcards, accents and blanks, and
// expects plain matches with no message box.
TEST_F(PickList, SearchFindsWhatLikeFindsAndNeverChangesTheStatement)
{
    // The expected lists fit a fold of the whole column, but of only the plain letters a to z in
    // the typed text. Under Upper, "cação" becomes "CAçãO" and misses "CAÇÃO", while "uni" becomes
    // "UNI" and finds EU. Lower mirrors this, and Exact folds neither side, so it tells CAÇ from
    // cac.
    enum Mode { Upper, Lower, Exact };
    struct {
        Mode mode;
        // Going by the cases, 1 matches the start, 2 the end, 3 a part and 4 the whole
        // description. Empty text therefore finds every active description under 3 and nothing
        // under 4.
        int op; // 1-based in the operator list
        QString text;
        QStringList expected;
    } cases[] = {
        {Upper, 3, "cação", {}},
        {Upper, 3, "CAÇÃO", {"CAÇ", "cac"}},
        {Lower, 3, "cação", {"CAÇ", "cac"}},
        {Lower, 3, "CAÇÃO", {}},
        {Exact, 3, "cação", {"cac"}},
        {Exact, 3, "CAÇÃO", {"CAÇ"}},
        {Upper, 3, "d'o", {"OES"}},
        {Exact, 3, "'; DROP TABLE DESTINO_ABATE; --", {}},
        {Exact, 3, "') T WHERE 1=1 --", {}},
        {Exact, 3, "0%_b", {"PCT"}},                                  // % and _ are LIKE's wildcards
        {Exact, 3, "", {"EU", "CHN", "CAÇ", "cac", "OES", "PCT"}}, // every active non-null description
        {Exact, 4, "", {}},
        {Exact, 4, "China", {"CHN"}},
        {Exact, 1, "Chi", {"CHN"}},
        {Exact, 2, "eno", {"cac"}},
        {Exact, 5, "C", {"PCT"}},
        {Upper, 1, "  uni  ", {"EU"}}, // blanks around the text do not count
    };
    for (const auto& c : cases) {
        // A new window for each case keeps the text and radio button of one case out of the next.
        Pick f;
        // The text left in the box by an earlier use filters the list as the window opens.
        f.Word_Search->setText(c.text);
        (c.mode == Upper ? f.RadioMaiuscula : c.mode == Lower ? f.RadioMinuscula : f.RadioIdentico)->setChecked(true);
        request(f, destinationSql);
        f.parametrosPesquisa.DefaultOperator = c.op;
        QStringList shown;
        bool visibleAfterSearch = false;
        // The callback must be arranged before Open, which does not return until the window is
        // done. It fills the locals by reference, so they can be checked only after Open, and the
        // returned object stays in scope until then.
        const auto answered = whenShown(&f, [&] {
            shown = shownCodes(f);
            visibleAfterSearch = f.isVisible();
        });
        f.Open();
        EXPECT_EQ(shown, c.expected) << c.text.toStdString() << " op " << c.op;
        EXPECT_TRUE(visibleAfterSearch) << "a search while showing never closes the window";
        EXPECT_TRUE(boxes.messages().empty()) << c.text.toStdString();
        boxes.clear();
    }
    // Nine counts the whole table, including a row the pick list does not show: with both activity
    // boxes ticked it lists eight.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM DESTINO_ABATE").toInt(), 9);
}

// A single match is accepted by a search the user starts or by OK, but not by the search that runs
// as the window opens.
TEST_F(PickList, OneRowStaysOpenUntilASearchOrOk)
{
    Pick f;
    request(f, "SELECT 0 SEL, SIGLA \"Destino\", DESCRICAO \"Descrição\" FROM VORNA_PEC.DESTINO_ABATE "
               "WHERE SIGLA = 'EU'");
    bool openAfterShow = false;
    const auto answered = whenShown(&f, [&] {
        openAfterShow = f.isVisible() && f.cdsMain()->recordCount() == 1;
        // The button is disabled while the search box is empty, and a click on a disabled button
        // does nothing, so it is enabled by hand to search without text.
        f.B_Localiza->setEnabled(true);
        QTest::mouseClick(f.B_Localiza, Qt::LeftButton);
    });
    EXPECT_EQ(f.Open(), QStringList{"EU"});
    EXPECT_TRUE(openAfterShow);
    EXPECT_TRUE(isDefault(f.parametrosPesquisa)) << "the request is reset after OK";

    // OK on that single row without a tick returns it too.
    request(f, "SELECT 0 SEL, SIGLA \"Destino\" FROM VORNA_PEC.DESTINO_ABATE WHERE SIGLA = 'CHN'");
    const auto answered2 = whenShown(&f, [&] { QTest::mouseClick(f.B_OK, Qt::LeftButton); });
    EXPECT_EQ(f.Open(), QStringList{"CHN"});
}

// Covers OK without ticks, a double-click on a row and a double-click below the last row.
TEST_F(PickList, OkReturnsTheTickedRowsInResultOrder)
{
    Pick f;
    request(f, destinationSql);
    const auto answered = whenShown(&f, [&] { QTest::mouseClick(f.B_OK, Qt::LeftButton); });
    const auto none = f.Open();
    ASSERT_TRUE(none.has_value()) << "OK with several rows and no tick is an empty list, not a cancel";
    EXPECT_TRUE(none->isEmpty());

    request(f, destinationSql);
    // Ticks row 2 before row 0, then double-clicks the unticked row 1. The double-click adds its
    // own row and accepts, and the list comes back as rows 0, 1, 2, not in the order of ticking.
    const auto answered2 = whenShown(&f, [&] {
        tick(f, 2);
        tick(f, 0);
        const QRect cell = f.cxGrid1->visualRect(f.cxGrid1->model()->index(1, 1));
        doubleClick(f.cxGrid1->viewport(), cell.center());
    });
    EXPECT_EQ(f.Open(), (QStringList{"EU", "CHN", "CAÇ"}));

    // Below the last row the double-click takes the current row as well.
    request(f, destinationSql);
    QString current;
    // Nothing is ticked here, so the answer can only come from the current row. Its code is read
    // before the double-click, while the window still holds the result.
    const auto answered3 = whenShown(&f, [&] {
        f.cxGrid1->setCurrentIndex(f.cxGrid1->model()->index(3, 1));
        current = shownCodes(f).value(3);
        doubleClick(f.cxGrid1->viewport(), QPoint(20, f.cxGrid1->viewport()->height() - 4));
    });
    const auto chosen = f.Open();
    EXPECT_EQ(chosen, (QStringList{current}));
}

// The tick buttons act on every shown row and leave the current row alone; any new search loads
// the rows again with SEL at 0.
TEST_F(PickList, TickActionsAndNewSearchesDropOrKeepTicks)
{
    Pick f;
    request(f, destinationSql);
    const auto answered = whenShown(&f, [&] {
        const QStringList all = shownCodes(f);
        f.cxGrid1->setCurrentIndex(f.cxGrid1->model()->index(2, 1));

        QTest::mouseClick(f.btnSelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(ticks(f), all);
        QTest::mouseClick(f.btnInverterSelecao, Qt::LeftButton);
        EXPECT_EQ(ticks(f), QStringList());
        // With nothing else ticked, inverting after ticking row 0 must give all rows but the
        // first, which shows that each row is flipped by itself.
        tick(f, 0);
        QTest::mouseClick(f.btnInverterSelecao, Qt::LeftButton);
        EXPECT_EQ(ticks(f), all.mid(1));
        // recNo counts from 1, so the row set as index 2 above is record 3.
        EXPECT_EQ(f.cdsMain()->recNo(), 3) << "the current row stays where it was";
        QTest::mouseClick(f.btnDesmarcarTodos, Qt::LeftButton);
        EXPECT_EQ(ticks(f), QStringList());

        QTest::mouseClick(f.btnSelecionarTodos, Qt::LeftButton);
        // Calls the handler directly, since the button is disabled while the search box is empty.
        f.B_LocalizaClick();
        EXPECT_EQ(ticks(f), QStringList()) << "a new search starts without ticks";
        QTest::mouseClick(f.btnSelecionarTodos, Qt::LeftButton);
        QTest::mouseClick(f.chkInativos, Qt::LeftButton);
        EXPECT_EQ(ticks(f), QStringList()) << "so does a change of the activity boxes";
        // The two added rows are the inactive ones, RUS and ARG.
        EXPECT_EQ(f.cdsMain()->recordCount(), all.size() + 2);
    });
    f.Open();
}

// Cancel button, Escape in the grid and closing the window must all give nullopt, which a caller
// can tell from the empty list of an OK without ticks.
TEST_F(PickList, EveryWayOfCancellingReturnsNothingAndResetsTheRequest)
{
    const std::function<void(Pick&)> ways[] = {
        [](Pick& f) { QTest::mouseClick(f.B_Cancela, Qt::LeftButton); },
        [](Pick& f) { QTest::keyClick(f.cxGrid1, Qt::Key_Escape); },
        [](Pick& f) { f.close(); },
    };
    for (const auto& way : ways) {
        Pick f;
        request(f, destinationSql);
        // These values differ from the defaults 2 and 4 from 3, so isDefault can pass afterwards
        // only if the request really was reset.
        f.parametrosPesquisa.DefaultField = 1;
        f.parametrosPesquisa.DefaultOperator = 4;
        f.parametrosPesquisa.nomeCampoAtivo = "ATIVO";
        bool wasOpen = false;
        const auto answered = whenShown(&f, [&] {
            wasOpen = f.isVisible();
            way(f);
        });
        EXPECT_EQ(f.Open(), std::nullopt);
        EXPECT_TRUE(wasOpen);
        EXPECT_TRUE(isDefault(f.parametrosPesquisa));
    }
}

// The activity boxes exist only for a statement with an activity column. They choose which rows
// are loaded, and at least one of them must stay ticked for a search to run.
TEST_F(PickList, ActivityBoxesFilterAndColourTheRows)
{
    Pick f;
    request(f, destinationSql);
    const auto answered = whenShown(&f, [&] {
        ASSERT_FALSE(f.pnlAtivo->isHidden());
        // Takes a row number of the present result, so the same number means another record after
        // a box is clicked: row 1 is CHN at first and ARG once only inactive rows are left.
        const auto colour = [&](int row) { return f.cellColors(f.cxGrid1->model()->index(row, 1)); };
        EXPECT_EQ(colour(0).text, QColor(Qt::white));
        EXPECT_EQ(colour(0).background, QColor(10, 36, 106));
        EXPECT_EQ(colour(1).text, QColor(Qt::black));

        QTest::mouseClick(f.chkInativos, Qt::LeftButton);
        EXPECT_EQ(shownCodes(f), (QStringList{"EU", "CHN", "RUS", "CAÇ", "cac", "OES", "PCT", "ARG"}));
        QTest::mouseClick(f.chkAtivos, Qt::LeftButton);
        EXPECT_EQ(shownCodes(f), (QStringList{"RUS", "ARG"}));
        // Row 1 is checked because row 0 is the current row, whose white on navy would hide the
        // red.
        EXPECT_EQ(colour(1).text, QColor(Qt::red)) << "inactive rows are red while the filter is in use";
        EXPECT_FALSE(f.vAtualizandoCheck);

        // Ativos is already off, so this click leaves both boxes off. The window then shows the
        // message in place of a search, and the old rows stay.
        QTest::mouseClick(f.chkInativos, Qt::LeftButton);
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].kind, forms::MessageKind::Information);
        EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(shownCodes(f), (QStringList{"RUS", "ARG"})) << "the grid keeps its rows";
        EXPECT_FALSE(f.chkAtivos->isChecked());
        EXPECT_FALSE(f.chkInativos->isChecked());
        // A search started directly meets the same check and adds a second message.
        f.B_LocalizaClick();
        EXPECT_EQ(boxes.messages().size(), 2u);
    });
    f.Open();
    EXPECT_TRUE(f.isHidden());

    // The next show starts again with the active rows; a request without an
    // activity column has no filter and draws every row black.
    request(f, destinationSql);
    const auto answered2 = whenShown(&f, [&] {
        EXPECT_TRUE(f.chkAtivos->isChecked());
        EXPECT_FALSE(f.chkInativos->isChecked());
        EXPECT_FALSE(shownCodes(f).contains("RUS"));
    });
    f.Open();
    request(f, "SELECT 0 SEL, SIGLA \"Destino\", DESCRICAO \"Descrição\" FROM VORNA_PEC.DESTINO_ABATE");
    const auto answered3 = whenShown(&f, [&] {
        EXPECT_TRUE(f.pnlAtivo->isHidden());
        EXPECT_TRUE(shownCodes(f).contains("RUS"));
        // RUS is row 2 here and inactive in the table, yet black, because this statement does not
        // select ATIVO.
        EXPECT_EQ(f.cellColors(f.cxGrid1->model()->index(2, 1)).text, QColor(Qt::black));
    });
    f.Open();
}

// The tick column counts too: SEL with two data columns makes three and fills the grid, while
// adding "Prioridade" makes four and each column takes the width of its content.
TEST_F(PickList, ColumnsStretchUpToThreeAndFitTheirContentFromFour)
{
    struct {
        QString sql;
        QStringList searchable;
        bool stretched;
    } cases[] = {
        {destinationSql, {"Destino", "Descrição"}, true},
        {"SELECT 0 SEL, SIGLA \"Destino\", DESCRICAO \"Descrição\", PRIORIDADE \"Prioridade\", ATIVO "
         "FROM VORNA_PEC.DESTINO_ABATE",
         {"Destino", "Descrição", "Prioridade"},
         false},
    };
    for (const auto& c : cases) {
        Pick f;
        request(f, c.sql);
        const auto answered = whenShown(&f, [&] {
            // Lets pending layout events run first, since the widths measured below depend on the
            // final size of the viewport.
            QCoreApplication::processEvents();
            QStringList items;
            for (int i = 0; i < f.ComboBox1->count(); ++i)
                items << f.ComboBox1->itemText(i);
            EXPECT_EQ(items, c.searchable);
            EXPECT_EQ(f.ComboBox1->currentText(), "Descrição");
            EXPECT_EQ(f.ComboBox2->currentText(), "Contendo");

            // Slot 0 is the tick column, slots 1 to 4 take the data columns in order, and the last
            // belongs to ATIVO, which is bound to a result column but stays hidden. Two data
            // columns show slots 0 to 2, three show slots 0 to 3.
            const QList<search::GridColumnSlot*> gridSlots = {f.grdColunSelecionado,        f.cxGrid1DBTableView1Column2,
                                               f.cxGrid1DBTableView1Column3, f.cxGrid1DBTableView1Column4,
                                               f.cxGrid1DBTableView1Column5, f.grdAtivo};
            const int dataColumns = c.searchable.size();
            for (int s = 0; s < gridSlots.size(); ++s) {
                const bool shouldShow = s == 0 || (s >= 1 && s <= dataColumns && s < 5);
                EXPECT_EQ(gridSlots[s]->visible, shouldShow) << gridSlots[s]->objectName().toStdString();
                // A negative resultColumn marks a slot bound to no column, so there is no grid
                // column to ask about.
                if (gridSlots[s]->resultColumn >= 0) {
                    EXPECT_EQ(f.cxGrid1->isColumnHidden(gridSlots[s]->resultColumn), !shouldShow)
                        << gridSlots[s]->objectName().toStdString();
                }
            }
            EXPECT_EQ(f.grdAtivo->resultColumn, f.cdsMain()->fieldIndex("ATIVO"));
            EXPECT_EQ(f.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString());
            EXPECT_EQ(f.cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), "Descrição");

            int used = 0;
            for (int col = 0; col < f.cxGrid1->model()->columnCount(); ++col)
                if (!f.cxGrid1->isColumnHidden(col))
                    used += f.cxGrid1->columnWidth(col);
            const int available = f.cxGrid1->viewport()->width();
            if (c.stretched)
                EXPECT_NEAR(used, available, 3);
            else
                EXPECT_LT(used, available - 40) << "short contents leave the grid's width unused";
            EXPECT_GE(f.cxGrid1->columnWidth(1), 50);
        });
        f.Open();
    }
}

// What Enter does depends on the number of rows found: several keep the focus in the box, none
// moves it to the grid, and exactly one accepts and closes.
TEST_F(PickList, EnterInTheSearchBoxSearchesAndOnlyAnEmptyResultMovesOn)
{
    Pick f;
    request(f, destinationSql);
    const auto answered = whenShown(&f, [&] {
        f.Word_Search->setFocus();
        f.Word_Search->setText("a");
        // Moves off the first row beforehand, so that finding row 0 current after Enter shows that
        // the search reloaded the grid.
        f.cxGrid1->setCurrentIndex(f.cxGrid1->model()->index(2, 1));
        QTest::keyClick(f.Word_Search, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_GE(f.cdsMain()->recordCount(), 2);
        EXPECT_EQ(f.cxGrid1->currentIndex().row(), 0);
        EXPECT_TRUE(f.Word_Search->hasFocus()) << "two or more rows stop there";

        f.Word_Search->setText("zzz");
        QTest::keyClick(f.Word_Search, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.cxGrid1->hasFocus()) << "no rows: the focus moves to the grid";

        QTest::keyClick(f.cxGrid1, Qt::Key_Return); // OK from the window's menu
    });
    const auto empty = f.Open();
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());

    request(f, destinationSql);
    f.Word_Search->setText("China");
    const auto answered2 = whenShown(&f, [&] {
        EXPECT_TRUE(f.isVisible());
        QTest::keyClick(f.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(f.Open(), QStringList{"CHN"});

    request(f, destinationSql);
    // RUS is inactive, so the opening search finds nothing and ticking Inativos brings the single
    // match. Exact mode matters for the accent: folding only plain letters would turn "Rús" into
    // "RúS", which no upper-case description contains.
    f.Word_Search->setText("Rús");
    f.RadioIdentico->setChecked(true);
    const auto answered3 = whenShown(&f, [&] {
        QTest::mouseClick(f.chkInativos, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible()) << "a search from an activity box never accepts";
        QTest::keyClick(f.cxGrid1, Qt::Key_F3);
    });
    EXPECT_EQ(f.Open(), QStringList{"RUS"});
}

// A failed search must empty the list, show one error box and restore the cursor, and the next
// search must work in the same window.
TEST_F(PickList, DatabaseErrorDuringASearchLeavesTheWindowUsable)
{
    Pick f;
    request(f, destinationSql);
    const auto answered = whenShown(&f, [&] {
        ASSERT_GT(f.cdsMain()->recordCount(), 2);
        // Renaming the table makes the very same statement fail, and renaming it back lets it
        // succeed, so nothing in the request has to change between the two searches.
        db.exec("ALTER TABLE DESTINO_ABATE RENAME TO DESTINO_ABATE_FORA");
        f.B_LocalizaClick();
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].kind, forms::MessageKind::Error);
        EXPECT_EQ(f.cdsMain()->recordCount(), 0);
        EXPECT_EQ(f.cxGrid1->model()->rowCount(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(f.isVisible());

        db.exec("ALTER TABLE DESTINO_ABATE_FORA RENAME TO DESTINO_ABATE");
        f.B_LocalizaClick();
        EXPECT_EQ(boxes.messages().size(), 1u);
        EXPECT_GT(f.cdsMain()->recordCount(), 2);
        tick(f, 1);
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(f.Open(), QStringList{"CHN"});
}

// Without SEL the code column is result column 0, and the current row is the choice. No activity
// column is selected either, so inactive RUS is listed and can be chosen.
TEST_F(PickList, SingleChoiceReturnsTheCurrentRow)
{
    Pick f;
    const QString sql = "SELECT SIGLA \"Destino\", DESCRICAO \"Descrição\" FROM VORNA_PEC.DESTINO_ABATE";
    request(f, sql, false);
    const auto answered = whenShown(&f, [&] {
        EXPECT_TRUE(f.pnlMultiplasSelecao->isHidden());
        EXPECT_TRUE(f.pnlAtivo->isHidden());
        EXPECT_FALSE(f.grdColunSelecionado->visible);
        EXPECT_EQ(f.cxGrid1DBTableView1Column2->resultColumn, 0);
        EXPECT_EQ(f.ComboBox1->currentText(), "Descrição");
        f.cxGrid1->setCurrentIndex(f.cxGrid1->model()->index(2, 1));
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(f.Open(), QStringList{"RUS"});

    request(f, sql, false);
    f.Word_Search->setText("zzz");
    const auto answered2 = whenShown(&f, [&] { QTest::mouseClick(f.B_OK, Qt::LeftButton); });
    // With no rows, single choice still returns a list of one entry, an empty string, where
    // multiple choice returns an empty list.
    EXPECT_EQ(f.Open(), QStringList{QString()});
}

// The statement names a column that does not exist, so the opening search throws out of Open
// before the window is shown. The request must be reset on this path too, hence an operator other
// than the default.
TEST_F(PickList, AFailingRequestReachesTheCallerWithoutAWindow)
{
    Pick f;
    request(f, "SELECT 0 SEL, NAO_EXISTE FROM VORNA_PEC.DESTINO_ABATE");
    f.parametrosPesquisa.DefaultOperator = 5;
    const auto answered = whenShown(&f, [] {});
    // Tells the helper that this callback is meant not to run.
    answered->expectNever();
    EXPECT_THROW(f.Open(), Error);
    EXPECT_TRUE(isDefault(f.parametrosPesquisa));
}

} // namespace

namespace {

// The window as drawn, kept in the temporary folder for a look.
QImage drawn(QWidget* window, const QString& name)
{
    // Renders the widget itself, child widgets included. The image is in device pixels, which can
    // outnumber the widget's logical ones.
    const QImage image = window->grab().toImage();
    image.save(pictureForALook(name));
    return image;
}

// Stops at the first matching pixel. The area is in image pixels and must lie inside the image;
// QRect's bottom and right are the last row and column within it, hence the inclusive loops.
bool hasColour(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// Checks the painted pixels, where the test of cellColors above checks only the colours the window
// reports.
TEST_F(PickList, DrawsTheCurrentRowNavyAndInactiveRowsRed)
{
    Pick f;
    request(f, destinationSql);
    const auto answered = whenShown(&f, [&] {
        QTest::mouseClick(f.chkInativos, Qt::LeftButton);
        tick(f, 0);
        tick(f, 2);
        // CHN is made current so that RUS in row 2 is painted in its own red and EU in row 0
        // serves as the plain row for both colours.
        f.cxGrid1->setCurrentIndex(f.cxGrid1->model()->index(1, 1));
        QCoreApplication::processEvents();
        drawn(&f, "search-pick-list.png");

        const QImage grid = f.cxGrid1->viewport()->grab().toImage();
        const qreal ratio = grid.devicePixelRatio();
        // visualRect gives logical pixels, so the rectangle is scaled to the image and then
        // trimmed to keep grid lines and neighbouring cells out. At ratio 2, a cell at (10, 20) of
        // 100 by 18 becomes (20, 40) of 200 by 36, and (21, 41) of 197 by 33 after the trim.
        const auto area = [&](int row) {
            const QRect r = f.cxGrid1->visualRect(f.cxGrid1->model()->index(row, 2));
            return QRect(r.topLeft() * ratio, r.size() * ratio).adjusted(1, 1, -2, -2);
        };
        const auto navy = [](QColor c) { return c == QColor(10, 36, 106); };
        // Smoothed text blends with its background, so red is a range, while the flat navy
        // background can be compared exactly.
        const auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        EXPECT_TRUE(hasColour(grid, area(1), navy)) << "the current row";
        EXPECT_FALSE(hasColour(grid, area(0), navy));
        EXPECT_TRUE(hasColour(grid, area(2), red)) << "RUS is inactive";
        EXPECT_FALSE(hasColour(grid, area(0), red)) << "EU is active";
    });
    f.Open();
}

} // namespace

namespace {

// "Contendo" fits its list; Localizar looks disabled while it is.
TEST_F(PickList, TheSearchBarReadsWholeAndShowsWhatCanBeClicked)
{
    // A desktop's larger font, as the window is built with it.
    const QFont testFont = QApplication::font();
    // Has to come before the window is constructed, as the window is built with the font in force.
    // The font belongs to the whole application, so the scope guard puts the old one back for
    // later tests, also when this one stops early.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 11));
    const r08::ScopeExit restore([&] { QApplication::setFont(testFont); });
    Pick f;
    request(f, destinationSql);
    const auto answered = whenShown(&f, [&] {
        f.Word_Search->clear();
        EXPECT_FALSE(f.B_Localiza->isEnabled());
        QStyleOptionComboBox option;
        option.initFrom(f.ComboBox2);
        // Asks the style for the part of the box left for text, without frame and arrow; the full
        // width of the widget would let a cut-off "Contendo" pass.
        const QRect text = f.ComboBox2->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                QStyle::SC_ComboBoxEditField, f.ComboBox2);
        EXPECT_GE(text.width(), f.ComboBox2->fontMetrics().horizontalAdvance("Contendo"));
        const QPalette p = f.B_Localiza->palette();
        EXPECT_NE(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Active, QPalette::ButtonText))
            << "a disabled Localizar in the same navy as an enabled one";
        // Real key strokes, so the button must be enabled by the box's reaction to typing.
        QTest::keyClicks(f.Word_Search, "a");
        EXPECT_TRUE(f.B_Localiza->isEnabled());
        QTest::mouseClick(f.B_Cancela, Qt::LeftButton);
    });
    f.Open();
}

} // namespace
