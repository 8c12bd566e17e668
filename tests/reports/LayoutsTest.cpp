/*
 * Builds small slaughter scenarios in a test database, runs the chamber report in layouts 6 and 8,
 * and checks the produced document: which elements print, on which page, with what text, and
 * where, in millimetres. A test first stages rows through the scenario `s`, then opens a version,
 * sets switches on `request` or `run`, and calls `produce()`; the assertions look elements up by
 * name and compare their rectangles with sums of design distances. One test needs no report at
 * all: it drives the pipeline adapter over two in-memory data sets. Data staged before a version
 * loop is shared by both versions.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/report/Engine.h"
#include "platform/report/TextMetrics.h"
#include "reports/ClientDataSetPipeline.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"
#include "session/U_Global_Library.h"
#include "tests/platform/report/ReportFixtures.h"
#include "tests/support/Fixture.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/Images.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/QtPrinters.h"
#include "tests/reports/ReportRunTest.h"

#include <QFontMetricsF>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace r08;
using namespace r08::reports;
using r08::platform::report::Document;
using r08::platform::report::Primitive;
using r08::testing::placements;
using r08::testing::Scenario;

namespace {

// The chamber closings staged further down fall on this day, and the report is expected to print
// it as 02/03/2026.
const QDate kDay(2026, 3, 2);
// Millimetres. Expected positions are sums of design values given to three decimals, so an exact
// comparison would fail on rounding alone.
constexpr double kTol = 0.01;
constexpr double kTop = 6.35; // top margin

// Rows are positional: each inner list must follow the order of `names`. Every column is declared
// Float, whatever the variant holds, which is why the tests read values back through toInt().
platform::data::RowSet rowSet(const QStringList& names, const QList<QVariantList>& rows)
{
    platform::data::RowSet set;
    for (const QString& name : names)
        set.columns.append({name, platform::data::DataType::Float});
    set.rows = rows;
    return set;
}

TEST(ClientDataSetPipeline, WalksTheMastersRowsAndReadsFieldsAfterAReopen)
{
    platform::data::ClientDataSet master;
    platform::data::ClientDataSet detail;
    master.setRows(rowSet({"ID"}, {{1}, {2}}));
    // The rows are staged out of order and with both IDs mixed. Reading 10 then 11 therefore takes
    // both settings below: the index sorts by SEQ within an ID, and the master link keeps only
    // rows whose ID equals that of the master's current row.
    detail.setRows(rowSet({"ID", "SEQ"}, {{2, 20}, {1, 10}, {2, 21}, {1, 11}, {2, 22}}));
    detail.setIndexFieldNames("ID;SEQ");
    detail.setMasterSource(&master, "ID");
    ClientDataSetPipeline pipe(detail);

    // Walks with the same first/eof/next loop a report band would use. It asks for "seq" although
    // the column is "SEQ", so the lookup must ignore case.
    const auto walk = [&] {
        QStringList seen;
        for (pipe.first(); !pipe.eof(); pipe.next())
            seen << QString("%1:%2").arg(pipe.position()).arg(pipe.value("seq").toInt());
        return seen.join(' ');
    };
    EXPECT_EQ(walk(), "0:10 1:11");
    // After a full walk the position equals the row count, one past the last row, since positions
    // count from 0. Reading a field there must give an invalid variant and not the last row's
    // value.
    EXPECT_EQ(pipe.position(), 2);
    EXPECT_FALSE(pipe.value("SEQ").isValid()) << "nothing at the end";
    // Only the master moves here; the pipeline is not told. The detail must now hold the three
    // rows of ID 2 (20, 21, 22), so position 2 is SEQ 22.
    master.next();
    EXPECT_EQ(pipe.recordCount(), 3);
    pipe.moveTo(2);
    EXPECT_EQ(pipe.value("SEQ").toInt(), 22);
    // A position past the three rows counts as the end, but it must not be a dead end: a later
    // move back to 1 clears eof and reads 21.
    pipe.moveTo(7);
    EXPECT_TRUE(pipe.eof());
    pipe.moveTo(1);
    EXPECT_FALSE(pipe.eof());
    EXPECT_EQ(pipe.value("SEQ").toInt(), 21);

    // Re-opened with the columns in another order: fields are found again.
    detail.setRows(rowSet({"SEQ", "ID"}, {{30, 2}, {31, 2}}));
    // SEQ was the second column and is now the first. A pipeline that kept the old column index
    // would read the ID here and return 2 instead of 31.
    pipe.moveTo(1);
    EXPECT_EQ(pipe.value("SEQ").toInt(), 31);
    EXPECT_FALSE(pipe.value("NONE").isValid());
}

// Fixture of the layout tests. The scenario, the request, the run and the open/produce steps come
// from the base class; this class adds readers for the produced document and one shared data set.
class Layouts : public r08::testing::ReportRunTest {
protected:
    // Indexes into doc.pages, counted from 0 and ascending. A page counts as a chamber page when
    // it prints ppDBText20, the chamber's name; summary pages do not print it.
    static std::vector<int> chamberPages(const Document& doc)
    {
        std::vector<int> pages;
        for (int p = 0; p < int(doc.pages.size()); ++p)
            if (doc.pages[p].find("ppDBText20"))
                pages.push_back(p);
        return pages;
    }

    // Texts in the order of printing, one entry per printed instance. A field that prints blank
    // leaves no entry at all, so a list can be shorter than the number of rows or pages; some
    // tests rely on that to prove a blank.
    static QStringList texts(const Document& doc, const QString& element)
    {
        QStringList out;
        for (const auto& p : placements(doc, element))
            out << p.text;
        return out;
    }

    // Disqualification reasons 100 + 1..n, each on its own carcass of lot 1 in
    // chamber 1: a summary row and an anomaly legend row each. The B sides
    // conform to EU: one more summary row, and a conforming legend.
    void carcassesWithReasons(int n)
    {
        s.companyLot(1);
        // The counter serves as record id, sequence and, plus 100, as reason id and code. A caller
        // may add its own records beside these as long as it stays above n and 100 + n, as the
        // last test does with carcass 50 and reason 103.
        for (int i = 1; i <= n; ++i) {
            s.db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 100 + i}, {"CODIGO", 100 + i},
                                                    {"SIGLA", QString("M%1").arg(i)},
                                                    {"DESCRICAO", QString("Motivo %1").arg(i)}});
            s.carcassInLot(i, 1, i, 101);
            s.anomaly(i, "A", "CAM", 100 + i);
            s.db.insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", i}, {"BANDA", "B"}, {"ID_DESTINO_ABATE", 1}});
        }
    }

};

TEST_F(Layouts, ChamberLongerThanAPageRepeatsItsHeadersAndPrintsEveryRowOnce)
{
    // Lot 1: 10 carcasses, lot 2: 120 carcasses (taller than a column), both
    // bands in chamber 1: 260 rows.
    s.companyLot(1);
    s.companyLot(2);
    for (int i = 1; i <= 130; ++i)
        s.carcassInLot(i, i <= 10 ? 1 : 2, i, 101);

    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        open(version);
        // Preparing and producing are called separately here, so that the counters can be
        // connected in between. They then count only the openings caused by producing pages, not
        // those of the preparation.
        ASSERT_TRUE(run->prepare(request));
        // Every page queries the chamber's lots; version 6 also re-reads the
        // carcass list, version 8 does not.
        int lotReads = 0, carcassReads = 0;
        auto& ds = run->dataSets();
        const auto lots = QObject::connect(&ds.cds_lotes, &platform::data::ClientDataSet::opened, [&] { ++lotReads; });
        const auto carcasses =
            QObject::connect(&ds.cds_classificado, &platform::data::ClientDataSet::opened, [&] { ++carcassReads; });
        const auto doc = platform::report::produce(run->report());
        // The handlers hold references to counters that live for one pass of this loop, so they
        // must be gone before the pass ends and the next version opens its data sets.
        QObject::disconnect(lots);
        QObject::disconnect(carcasses);
        // The count takes in the summary page too: one opening for every page of the document.
        EXPECT_EQ(lotReads, int(doc->pages.size()));
        EXPECT_EQ(carcassReads, version == 6 ? int(doc->pages.size()) : 0);
        const std::vector<int> pages = chamberPages(*doc);
        ASSERT_GE(pages.size(), 2u);
        // The last chamber page is an index from 0, so one is added to make it a count and one
        // more for the summary. If the chamber filled pages 0 to 3, the document would have 5
        // pages.
        EXPECT_EQ(pages.back() + 2, int(doc->pages.size())) << "one summary page after the chamber";

        for (int p : pages) {
            SCOPED_TRACE(p);
            const platform::report::Page& page = doc->pages[p];
            EXPECT_EQ(page.all("ppLabel11").size(), 1u);
            EXPECT_EQ(page.all("ppDBText20").size(), 1u);
            EXPECT_EQ(page.find("ppDBText20")->text, "1 - Câmara 1");
            // The total is the chamber's, not the page's: 130 carcasses with two bands each,
            // repeated unchanged in each header.
            EXPECT_EQ(page.find("ppDBText17")->text, "260");
            QStringList lots;
            for (const Primitive* cell : page.all("ppDBText3"))
                lots << cell->text;
            // The lots list also belongs to the chamber. Lot 1 has only 20 rows, yet it must still
            // be listed on later pages where only lot 2 goes on.
            EXPECT_EQ(lots, (QStringList{"1", "2"}));
            // Column titles right below the chamber header: in both columns (6),
            // or over the continuing lot (8).
            const double listTop = page.find("ppShape14")->rect.bottom();
            const auto titles = page.all("ppLabelTituloSeq");
            ASSERT_FALSE(titles.empty());
            EXPECT_NEAR(page.find("ppShapeTituloSeq")->rect.top(), listTop, kTol);
            // The last chamber page is left out because its remaining rows may fit in the first
            // column, and then the second has no titles.
            if (version == 6 && p != pages.back()) {
                EXPECT_EQ(titles.size(), 2u);
            }
        }

        // Every row once, in order: seq 1A 1B 2A 2B ...
        const auto seqs = placements(*doc, "ppDBTextSeq");
        const auto bands = placements(*doc, "ppDBTextBanda");
        ASSERT_EQ(seqs.size(), 260u);
        ASSERT_EQ(bands.size(), 260u);
        // Both lists come in printing order, so the index alone gives the expected row: 0 is 1A, 1
        // is 1B, 258 is 130A and 259 is 130B. A row lost or repeated at a column or page break
        // shifts all that follow.
        for (int i = 0; i < 260; ++i) {
            EXPECT_EQ(seqs[i].text, QString::number(i / 2 + 1)) << i;
            EXPECT_EQ(bands[i].text, i % 2 ? "B" : "A") << i;
        }
        // Ten and 120 carcasses times two bands. Exactly two entries also means that no subtotal
        // is printed where a lot is broken over columns or pages.
        EXPECT_EQ(texts(*doc, "ppDBCalc1"), (QStringList{"20", "240"}));

        if (version == 8) {
            // The lot header heads every lot and every page the lot goes on.
            const auto headers = placements(*doc, "ppLabelTituloSeq");
            const auto lotCells = placements(*doc, "ppDBTextLote");
            // The set folds all rows of a lot on one page into a single pair, so its size is the
            // number of headers to expect. A page with the end of lot 1 and the start of lot 2
            // counts two; a page with only lot 2 counts one.
            std::set<std::pair<int, QString>> lotsOnPage;
            for (const auto& c : lotCells)
                lotsOnPage.insert({c.page, c.text});
            EXPECT_EQ(headers.size(), lotsOnPage.size());
            for (const auto& h : headers) {
                // The row under each header belongs to a lot whose header it is.
                const auto below = std::find_if(lotCells.begin(), lotCells.end(), [&](const auto& c) {
                    return c.page == h.page && c.top > h.top;
                });
                ASSERT_NE(below, lotCells.end());
                // Subtracting 2.646 goes from the title up to the top of the lot header, and
                // adding the header's height of 9.260 goes down to where the first row must start:
                // 6.614 below the title.
                EXPECT_NEAR(below->top, h.top - 2.646 + 9.260, kTol);
            }
        } else {
            // Lot 2 does not fit in a column: it goes on in the right-hand one.
            const auto first = placements(*doc, "ppDBTextSeq");
            EXPECT_EQ(first[0].column, 0);
            EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const auto& r) { return r.column == 1; }));
        }
    }
}

TEST_F(Layouts, NineLotsTakeTwoRowsOfTheLotsListAndLotZeroIsBlank)
{
    // Ten lots with one carcass each. The record id is n + 1 so that lot 0 does not need a record
    // 0.
    for (int n = 0; n <= 9; ++n) {
        s.companyLot(n);
        s.carcassInLot(n + 1, n, n + 1, 101);
    }
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        open(version);
        const auto doc = produce();
        const platform::report::Page& page = doc->pages[0];
        const auto cells = page.all("ppDBText3");
        QStringList lots;
        for (const Primitive* c : cells)
            lots << c->text;
        EXPECT_EQ(lots, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"})) << "lot 0 prints blank";
        // The header starts at 6.35 + 42.333 = 48.683. The first cell is then expected at 59.002
        // and the last, one list row of 3.969 lower, at 62.971. The header box grows by that same
        // 3.969 to 21.432, which pushes the column titles down to 70.115.
        const double headerTop = kTop + 42.333;
        EXPECT_NEAR(cells.front()->rect.top(), headerTop + 10.054 + 0.265, kTol);
        EXPECT_NEAR(cells.back()->rect.top(), headerTop + 10.054 + 3.969 + 0.265, kTol) << "second row";
        EXPECT_NEAR(page.find("ppShape14")->rect.height(), 17.463 + 3.969, kTol);
        EXPECT_NEAR(page.find("ppShapeTituloSeq")->rect.top(), headerTop + 17.463 + 3.969, kTol);
    }
}

TEST_F(Layouts, RenderingPlantRowsWhiteOnRedAndConformeParaSwitchedOff)
{
    // This description becomes the status text of the side sent to the rendering plant. It has to
    // be too long for one line, because the row growth checks below depend on it wrapping.
    s.db.exec("UPDATE TIPIFICACAO_GADO SET MOTIVO_DESCLASSIFICACAO = 'Graxaria por contusão generalizada com "
              "condenação total da carcaça e destino industrial de subprodutos' WHERE ID_TIPIFICACAO_GADO = 2");
    s.companyLot(1);
    s.companyLot(2);
    s.carcassInLot(1, 1, 1, 101, 2); // band A to the rendering plant
    s.carcassInLot(2, 2, 2, 101);
    for (int record : {1, 2})
        s.db.insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", record}, {"BANDA", "B"}, {"ID_DESTINO_ABATE", 1}});
    // Side 2A gets an anomaly instead of a destination and prints no status text. That is why four
    // status cells go with only three texts below, in the order 1A, 1B, 2B.
    s.db.insert("HISTORICO_ANOMALIA", {{"ID_REGISTRO_ABATE", 2}, {"BANDA", "A"}, {"PONTO_CONTROLE", "CAM"},
                                       {"RESULTADO_CLASSIFICACAO", "NR"}, {"ID_MOTIVO_DESCLASSIFICACAO", 1}});
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        for (bool shown : {true, false}) {
            SCOPED_TRACE(shown);
            open(version);
            request.showConformePara = shown;
            const auto doc = produce();

            const auto cells = placements(*doc, "ppShape45");
            const auto statusTexts = placements(*doc, "ppDBText4");
            const auto seqs = placements(*doc, "ppDBTextSeq");
            ASSERT_EQ(seqs.size(), 4u);
            if (shown) {
                ASSERT_EQ(cells.size(), 4u);
                const QColor fills[] = {Qt::red, Qt::white, Qt::white, Qt::white};
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(cells[i].item->fill, fills[i]) << i;
                // Only the first word is compared, so the check does not depend on where the long
                // text wraps. The colour beside it proves the white lettering on the red cell.
                QStringList status;
                for (const auto& t : statusTexts)
                    status << QString("%1 %2").arg(t.text.section(' ', 0, 0), t.item->color.name());
                EXPECT_EQ(status, (QStringList{"Graxaria #ffffff", "EU #000000", "EU #000000"}));
                // The long text wraps: the whole row grows with it, and the
                // next row follows below.
                ASSERT_TRUE(statusTexts[0].text.contains('\n'));
                const double grown = cells[0].item->rect.height();
                EXPECT_GT(grown, statusTexts[0].item->rect.height() - kTol);
                EXPECT_NEAR(placements(*doc, "ppShapeDadosSeq")[0].item->rect.height(), grown, kTol);
                EXPECT_NEAR(seqs[1].top, seqs[0].top + grown, kTol);
            } else {
                // Switching the column off takes more than its cells: titles, the lot totals
                // (ppDBCalc1) and the conforming legend go with it. One of these names still
                // printing would leave a fragment of the column behind.
                for (const char* gone : {"ppShape45", "ppDBText4", "ppLabel17", "ppLabel33", "ppShape33", "ppShape5",
                                         "ppLabel5", "ppDBCalc1", "ppLabel1", "ppShape3", "ppDbmStatus", "ppShape4",
                                         "ppLabelTituloppSubReport3"})
                    EXPECT_TRUE(placements(*doc, gone).empty()) << gone;
            }
            // The empty lot total row keeps its height: lot 2 starts below it.
            const double rowHeight = version == 6 ? 2.910 : 3.175;
            const double lotHeader = version == 6 ? 0 : 9.260;
            // seqs[1] is 1B, the last row of lot 1, and seqs[2] is 2A, the first of lot 2. The
            // distance is the row, the total row of 3.175 and, in version 8, the lot header: 2.910
            // + 3.175 = 6.085 in version 6, and 3.175 + 3.175 + 9.260 = 15.610 in version 8.
            EXPECT_NEAR(seqs[2].top, seqs[1].top + rowHeight + 3.175 + lotHeader, kTol);
            if (!shown) {
                EXPECT_NEAR(seqs[1].top, seqs[0].top + rowHeight, kTol) << "no hidden text makes a row grow";
            }

            // Legends: the anomaly legend follows the qualification legend
            // directly when the conforming legend is left out.
            const auto habil = placements(*doc, "ppShapeTituloppSubReport6");
            const auto anomalies = placements(*doc, "ppShapeTituloppSubReport2");
            ASSERT_EQ(habil.size(), 1u);
            ASSERT_EQ(anomalies.size(), 1u);
            // Only inner elements can be looked up, so the legend's edges are derived from them:
            // its bottom lies 0.794 below the top of its closing rule, and its box starts 1.058
            // above the title shape.
            const double habilBottom = placements(*doc, "ppLineFimppSubReport6").at(0).top + 0.794;
            const double habilBoxTop = habil[0].top - 1.058;
            if (shown) {
                const double conformeTop = placements(*doc, "ppShapeTituloppSubReport3").at(0).top - 3.178;
                // The difference is the design gap of 2.658 between the two legends. The other
                // branch expects the same gap before the anomaly legend, which then moves up into
                // the place of the conforming one.
                EXPECT_NEAR(conformeTop, habilBottom + 16.681 - 14.023, kTol);
                EXPECT_GT(anomalies[0].top, conformeTop + 8.731);
            } else {
                EXPECT_NEAR(anomalies[0].top - 1.058, habilBottom + 16.681 - 14.023, kTol);
            }
            EXPECT_LT(habilBoxTop, anomalies[0].top);

            // The totals row is closed under every column, the one left out too.
            std::vector<std::pair<double, double>> totalCells;
            // Left and right edges of the cells in the totals row, measured from the left margin
            // of 6.35.
            for (const char* name : {"ppShape38", "ppShape1", "ppShapeTotalVazioConformePara", "ppShape4", "ppShape13",
                                     "ppShape39", "ppShape40", "ppShape41"})
                for (const auto& cell : placements(*doc, name))
                    totalCells.emplace_back(cell.item->rect.left() - 6.35, cell.item->rect.right() - 6.35);
            // Sorted by left edge, the cells can be swept once. `reach` is how far the row is
            // covered so far, and each cell must start no further right than that: with reach at
            // 50, a cell starting at 60 reports a gap. Taking the maximum lets cells overlap. The
            // sweep must end at 273.844, the right edge of the row.
            std::sort(totalCells.begin(), totalCells.end());
            double reach = 0.265;
            for (const auto& [left, right] : totalCells) {
                EXPECT_LE(left, reach + kTol) << "gap from " << reach << " to " << left;
                reach = std::max(reach, right);
            }
            EXPECT_NEAR(reach, 235.744 + 38.100, kTol);
        }
    }
}

TEST_F(Layouts, SignaturesAndEmissionDateFollowTheirSwitches)
{
    s.companyLot(1);
    s.carcassInLot(1, 1, 1, 101);
    // The third case sets the two switches apart, so a layout that tied both elements to one
    // switch would fail.
    struct {
        bool signatures;
        bool emission;
    } cases[] = {{true, true}, {false, false}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("signatures %1 emission %2").arg(c.signatures).arg(c.emission).toStdString());
        open(8);
        request.showSignatures = c.signatures;
        run->ImprimiDataEmissao = c.emission;
        const auto doc = produce();
        ASSERT_EQ(doc->pages.size(), 2u);
        for (int p = 0; p < 2; ++p) {
            const platform::report::Page& page = doc->pages[p];
            EXPECT_EQ(page.find("ppLabel40") != nullptr, c.emission);
            EXPECT_EQ(page.find("ppSystemVariable2") != nullptr, c.emission);
            ASSERT_NE(page.find("ppSystemVariable4"), nullptr);
            // Page number and ppDBText31 must print in all three cases; only the emission date
            // label and its value follow the switch.
            EXPECT_EQ(page.find("ppSystemVariable4")->text, QString("Página %1").arg(p + 1));
            EXPECT_EQ(page.find("ppDBText31")->text, "TESTE");
        }
        const platform::report::Page& summary = doc->pages[1];
        // The summary is read when the summary starts.
        EXPECT_EQ(texts(*doc, "ppDBText32"), (QStringList{"1 - Câmara 1"}));
        for (const char* name : {"ppLineInspetor", "ppLineSupervisor", "ppLabelInspetor", "ppLabelSupervisor"})
            EXPECT_EQ(summary.find(name) != nullptr, c.signatures) << name;
        if (c.signatures) {
            // Below the legends, whatever they hold (an empty one prints nothing).
            double legendsEnd = 0;
            // The document has two pages, so all legends stand on the summary page and their tops
            // can be compared directly. The check against 0 makes sure that a legend was found;
            // without it the signature check would hold for any position.
            for (const char* end : {"ppLineFimppSubReport6", "ppLineFimppSubReport3", "ppLineFimppSubReport2"})
                for (const auto& rule : placements(*doc, end))
                    legendsEnd = std::max(legendsEnd, rule.top);
            EXPECT_GT(legendsEnd, 0);
            EXPECT_GT(summary.find("ppLineInspetor")->rect.top(), legendsEnd);
            EXPECT_EQ(summary.find("ppLabelInspetor")->text, "Inspetor da Rastreabilidade");
        }
    }
}

TEST_F(Layouts, LegendsLongerThanAPageEndTheReportWithOrWithoutSignatures)
{
    // Twenty-four disqualification reasons, one per carcass: the summary and
    // the legends end near the bottom of the third page.
    s.companyLot(1);
    for (int i = 1; i <= 24; ++i) {
        s.db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 100 + i}, {"CODIGO", 100 + i},
                                                {"SIGLA", QString("M%1").arg(i)},
                                                {"DESCRICAO", QString("Motivo %1").arg(i)}});
        s.carcassInLot(i, 1, i, 101);
        s.db.insert("HISTORICO_ANOMALIA", {{"ID_REGISTRO_ABATE", i}, {"BANDA", "A"}, {"PONTO_CONTROLE", "CAM"},
                                           {"RESULTADO_CLASSIFICACAO", "NR"}, {"ID_MOTIVO_DESCLASSIFICACAO", 100 + i}});
    }
    // Without signatures the last page must still carry legend rows, otherwise an empty page was
    // started after them. With signatures the last page may hold them alone, so their position is
    // compared with the legend only when both share that page.
    for (bool signatures : {false, true}) {
        SCOPED_TRACE(signatures);
        open(6);
        request.showSignatures = signatures;
        const auto doc = produce();
        EXPECT_EQ(placements(*doc, "ppDBTextDescricaoppSubReport2").size(), 24u);
        const platform::report::Page& last = doc->pages.back();
        const auto legendRows = last.all("ppDBTextDescricaoppSubReport2");
        if (signatures) {
            ASSERT_NE(last.find("ppLineInspetor"), nullptr);
            if (!legendRows.empty()) {
                EXPECT_GT(last.find("ppLineInspetor")->rect.top(), legendRows.back()->rect.bottom());
            }
        } else {
            EXPECT_FALSE(legendRows.empty()) << "no page after the legends";
        }
    }
}

TEST_F(Layouts, TheLogoIsReadOnceAndStretchedIntoItsBox)
{
    // The picture is four times as wide as high and the box is not. Kept in proportion at a width
    // of 40.746, it would be about 10.19 high; the expected height of 15.346 therefore shows that
    // it is stretched.
    const QByteArray bmp = r08::testing::encodedImage(40, 10, Qt::darkGreen, "BMP");
    s.db.exec("DELETE FROM EMPRESA WHERE CODIGO_EMPRESA = 1");
    s.db.insert("EMPRESA", {{"CODIGO_EMPRESA", 1}, {"SIF", "111"}, {"LOGOTIPO", bmp}});
    s.companyLot(1);
    s.carcassInLot(1, 1, 1, 101);

    // Opened once, outside the loop, because both passes must use the same run. The first pass
    // ends by clearing the logo in the database, so the second can only print the picture kept
    // from the first.
    open(6);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const auto doc = produce();
        const Primitive* image = doc->pages[0].find("ppImage2");
        ASSERT_NE(image, nullptr);
        EXPECT_NEAR(image->rect.left(), 6.35 + 0.529, kTol);
        EXPECT_NEAR(image->rect.width(), 40.746, kTol);
        EXPECT_NEAR(image->rect.height(), 15.346, kTol);
        EXPECT_NE(doc->pages[1].find("ppImage2"), nullptr);
        // Later runs keep the picture read by the first.
        s.db.exec("UPDATE EMPRESA SET LOGOTIPO = NULL");
    }
}

TEST_F(Layouts, CaptionFollowsBandModeAndAChamberWithoutRowsPrintsABlankTotal)
{
    // Company 2 (line 20): band B in chamber 2 joins band A's row in chamber 1,
    // so chamber 2 has no carcass row of its own.
    s.carcass(1, 600, 2, 1, 101, 102);
    s.companyLot(1);
    s.carcassInLot(2, 1, 1, 110);
    struct {
        double line;
        int bandMode;
        QString caption;
    } cases[] = {{10, 1, "Total de Meias Carcaças na Câmara:"}, {20, 0, "Total de Carcaças na Câmara:"}};
    for (const auto& c : cases) {
        open(6, c.line);
        // With mode 1 the caption counts half carcasses, with mode 0 whole ones. That is why the
        // one carcass of chamber 1 gives a total of 1 below, though it has two sides.
        run->considerar_carcaca_A_AB = c.bandMode;
        const auto doc = produce();
        EXPECT_EQ(doc->pages[0].find("ppLabel18")->text, c.caption);
        if (c.line == 20) {
            EXPECT_EQ(texts(*doc, "ppDBText20"), (QStringList{"1 - Câmara 1", "2 - Câmara 2"}));
            EXPECT_EQ(texts(*doc, "ppDBText17"), (QStringList{"1"})) << "chamber 2's total is blank";
            // Each chamber starts a page of its own, so index 1 is the page of chamber 2.
            EXPECT_EQ(doc->pages[1].all("ppDBTextSeq").size(), 0u);
            EXPECT_TRUE(doc->pages[1].all("ppLabelTituloSeq").empty()) << "no titles over an empty list";
        }
    }
}

TEST_F(Layouts, TwoMainRowsOfOneChamberShareThePageWithAListEach)
{
    s.companyLot(1);
    s.carcassInLot(1, 1, 1, 110);
    s.carcassInLot(2, 1, 2, 110);
    // Two closings of the same chamber on the same day give the main query two rows for it.
    for (int hour : {18, 22})
        s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 110}, {"DATA_ABATE", kDay},
                                                  {"DATA_FECHAMENTO_CAMARA", QDateTime(kDay, QTime(hour, 0))}});
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        open(version);
        const auto doc = produce();
        ASSERT_EQ(doc->pages.size(), 2u) << "no page break between the two rows";
        const platform::report::Page& page = doc->pages[0];
        EXPECT_EQ(page.all("ppDBText20").size(), 1u);
        // The header is printed once and shows the closing of the first main row; the one at 22:00
        // does not appear there.
        EXPECT_EQ(texts(*doc, "ppDBText22"), (QStringList{"02/03/2026 18:00"}));
        const auto seqs = placements(*doc, "ppDBTextSeq");
        // Two carcasses, two bands, two main rows. The second list repeats the first from sequence
        // 1, and each has its own total of 4 rather than a running one.
        ASSERT_EQ(seqs.size(), 8u);
        QStringList order;
        for (const auto& r : seqs)
            order << r.text;
        EXPECT_EQ(order, (QStringList{"1", "1", "2", "2", "1", "1", "2", "2"}));
        EXPECT_EQ(texts(*doc, "ppDBCalc1"), (QStringList{"4", "4"}));
        // The second list starts below the first, under its own titles.
        const auto titles = placements(*doc, "ppShapeTituloSeq");
        ASSERT_EQ(titles.size(), 2u);
        // seqs[3] is the last row of the first list and seqs[4] the first of the second, so the
        // second titles must lie between them.
        EXPECT_GT(titles[1].top, seqs[3].top);
        EXPECT_LT(titles[1].top, seqs[4].top);
    }
}

namespace pagemodel {

// Content of a page ends above the page footer: 210 - 6.35 - 7.938.
constexpr double kLimit = 195.712;

// Where a printed block stands: one page, from top to bottom.
struct Extent {
    // Page 0 means that nothing was found yet, which works because placements number pages from 1.
    // Top and bottom start inverted so that the first placement replaces both.
    int page = 0;
    double top = 1e9;
    double bottom = -1e9;
};

// Joins the placements of several elements into one block. A block split over pages is reported
// here as a failure, but the function goes on and returns the last page seen with mixed edges. If
// none of the elements printed, the page stays 0.
Extent extentOf(const Document& doc, std::initializer_list<const char*> elements)
{
    Extent e;
    for (const char* name : elements) {
        for (const auto& p : placements(doc, name)) {
            EXPECT_TRUE(e.page == 0 || e.page == p.page) << name << " split over pages";
            e.page = p.page;
            e.top = std::min(e.top, p.top);
            e.bottom = std::max(e.bottom, p.item->rect.bottom());
        }
    }
    return e;
}

// The horizontal extent that a text primitive inks: each line where its
// alignment puts it, cut at its rectangle when it is to be cut.
std::pair<double, double> inkedSpan(const Document& doc, const Primitive& p)
{
    // Widths are measured in pixels of the reference font and converted to millimetres, the unit
    // of the rectangles.
    const QFontMetricsF fm(platform::report::referenceFont(doc.fonts[p.font]));
    double left = 1e9, right = -1e9;
    for (const QString& line : p.text.split('\n')) {
        const double w = fm.horizontalAdvance(line) / platform::report::kRefPixelsPerMm;
        // A line wider than its box sticks out on the side opposite its alignment, or on both
        // sides when centred: 40 mm centred in a box from 20 to 50 runs from 15 to 55. The result
        // spans the widest reach over all lines.
        double x = p.rect.left();
        if (p.align == platform::report::HAlign::Right)
            x = p.rect.right() - w;
        else if (p.align == platform::report::HAlign::Center)
            x = p.rect.left() + (p.rect.width() - w) / 2;
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    // Cut text cannot ink outside its box, so the span is limited to the rectangle.
    if (p.clip) {
        left = std::max(left, p.rect.left());
        right = std::min(right, p.rect.right());
    }
    return {left, right};
}

} // namespace pagemodel

// The number of disqualification reasons of the fixture.
class SummaryBreaks : public Layouts, public ::testing::WithParamInterface<int> {};

// 25, 28 and 30 summary rows (one per reason, one for the B sides): the table
// ends where the totals row and the first legend fit below it, where only the
// totals row fits, and where not even that fits.
INSTANTIATE_TEST_SUITE_P(Layouts, SummaryBreaks, ::testing::Values(24, 27, 29));

TEST_P(SummaryBreaks, TotalsRowStaysWithTheLastSummaryRowAndEachLegendMovesOnlyWhenItDoesNotFit)
{
    using namespace pagemodel;
    const int reasons = GetParam();
    carcassesWithReasons(reasons);
    {
        for (int version : {6, 8}) {
            SCOPED_TRACE(version);
            open(version);
            request.showSignatures = true;
            const auto doc = produce();
            const auto rows = placements(*doc, "ppLineResumo1");  // as high as its row
            ASSERT_EQ(int(rows.size()), reasons + 1);
            const auto& last = rows.back();
            const Extent totals = extentOf(*doc, {"ppShape38", "ppLabel45", "ppDBCalc4"});
            EXPECT_EQ(totals.page, last.page);
            EXPECT_NEAR(totals.top, last.item->rect.bottom(), kTol);
            const auto& before = rows[rows.size() - 2];
            // The last row may change pages only together with the totals, and only when both did
            // not fit below the row before it. The two need 4.498 + 5.556 = 10.054, so a previous
            // row ending at 186 justifies the move (196.054 is over the limit), while one ending
            // at 185 does not.
            if (before.page != last.page) {
                EXPECT_GT(before.item->rect.bottom() + 4.498 + 5.556, kLimit) << "moved with the totals for nothing";
            }
            // Each legend whole, right below what precedes it or, when it did
            // not fit there, on the next page.
            struct Legend {
                const char* title;
                const char* text;
                const char* end;
                // boxTop is the distance from the title shape up to the edge of the legend's box.
                // gap is the design distance from the bottom of the block before it: 3.440, 2.658
                // and 2.116.
                double boxTop, gap;
            } legends[] = {
                {"ppShapeTituloppSubReport6", "ppDBTextDescricaoppSubReport6", "ppLineFimppSubReport6", 1.058,
                 8.996 - 5.556},
                {"ppShapeTituloppSubReport3", "ppDBTextDescricaoppSubReport3", "ppLineFimppSubReport3", 3.178,
                 16.681 - 14.023},
                {"ppShapeTituloppSubReport2", "ppDBTextDescricaoppSubReport2", "ppLineFimppSubReport2", 1.058,
                 23.824 - 21.708},
            };
            // Each legend is measured against the block printed just before it, starting with the
            // totals row, so a legend that moved to a new page becomes the reference for the next.
            Extent previous = totals;
            for (const Legend& legend : legends) {
                SCOPED_TRACE(legend.title);
                ASSERT_EQ(placements(*doc, legend.end).size(), 1u);
                Extent e = extentOf(*doc, {legend.title, legend.text, legend.end});
                // The found elements lie inside the legend, so both edges are moved out to those
                // of the whole box before distances and heights are compared.
                e.top -= legend.boxTop;
                e.bottom = placements(*doc, legend.end).at(0).top + 0.794;
                if (e.page == previous.page) {
                    EXPECT_NEAR(e.top, previous.bottom + legend.gap, kTol);
                } else {
                    EXPECT_EQ(e.page, previous.page + 1);
                    // A move is justified only when gap and full height would have passed the
                    // limit. After a block ending at 150, a legend 50 high with a gap of 2.658
                    // would end at 202.658, so it belongs on the next page.
                    EXPECT_GT(previous.bottom + legend.gap + (e.bottom - e.top), kLimit);
                }
                previous = e;
            }
            const Extent signatures = extentOf(*doc, {"ppLineInspetor", "ppLabelInspetor"});
            EXPECT_TRUE(signatures.page == previous.page || signatures.page == previous.page + 1);
            // Placement pages count from 1, so this says that the signatures stand on the last
            // page and nothing starts another after them.
            EXPECT_EQ(signatures.page, int(doc->pages.size()));
        }
    }
}

TEST_F(Layouts, LongValuesAreSetSmallerOrCutAndNoTextRunsPastItsBox)
{
    using namespace pagemodel;
    // A twenty-digit SISBOV, ten anomaly codes, lot 1234, a long chamber name
    // and a filter of seventy chambers.
    s.companyLot(1234);
    s.carcassInLot(1, 1234, 1, 101);
    s.db.exec("UPDATE REGISTRO_ABATE SET NUMERO_BRINCO = '12345678901234567890' WHERE ID_REGISTRO_ABATE = 1");
    s.db.exec("UPDATE CAMARA SET DESCRICAO = 'Câmara de resfriamento de carcaças inteiras do anexo norte' "
              "WHERE ID_CAMARA = 101");
    for (int code = 101; code <= 110; ++code) {
        s.db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", code}, {"CODIGO", code},
                                                {"SIGLA", QString("M%1").arg(code)},
                                                {"DESCRICAO", QString("Motivo %1").arg(code)}});
        s.anomaly(1, "A", "CAM", code);
    }
    // The table shows both ways of fitting a long value: a smaller font, and cutting at the box.
    // ppDBTextMotivo needs both in version 6, where it is still cut at 5 points, while version 8
    // prints it whole at 7.
    struct Expected {
        const char* element;
        int version;         // 0: both
        double pointSize;    // as printed
        bool cut;
    } expected[] = {
        {"ppDBTextSisbov", 6, 5, false},   {"ppDBTextSisbov", 8, 6.5, false},
        {"ppDBTextMotivo", 6, 5, true},    {"ppDBTextMotivo", 8, 7, false},
        {"ppDBTextLote", 6, 6, false},     {"ppDBTextLote", 8, 6.5, false},
        {"ppDBText3", 0, 5, false},        {"ppDBText32", 0, 8, true},
        {"pplblCamara", 0, 8, true},
    };
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        open(version);
        for (int chamber = 1; chamber <= 70; ++chamber)
            request.chambers << QString::number(chamber);
        const auto doc = produce();
        // The document keeps the full digits, so fitting must come from the font size and not from
        // a shortened text. value(0) yields an empty string when nothing printed, which makes the
        // check fail instead of reading past the list.
        ASSERT_EQ(texts(*doc, "ppDBTextSisbov").value(0), "12345678901234567890");
        ASSERT_TRUE(texts(*doc, "ppDBTextMotivo").value(0).startsWith("101,102,103,104,105,106"));
        int cut = 0;
        for (const platform::report::Page& page : doc->pages) {
            for (const Primitive& p : page.items) {
                // Captions are the layout's own and drawn whole.
                if (p.kind != Primitive::Kind::Text || run->report().findAs<platform::report::Label>(p.element))
                    continue;
                SCOPED_TRACE(QString("%1 \"%2\" on page %3").arg(p.element, p.text).arg(page.number).toStdString());
                const auto [left, right] = inkedSpan(*doc, p);
                EXPECT_GE(left, p.rect.left() - kTol);
                EXPECT_LE(right, p.rect.right() + kTol);
                const QFontMetricsF fm(platform::report::referenceFont(doc->fonts[p.font]));
                // Height is estimated from the number of lines: two line breaks make three lines
                // of the font's height. For cut text only the part inside the rectangle counts.
                const double inkedBottom = p.rect.top() + (p.text.count('\n') + 1) * fm.height() / platform::report::kRefPixelsPerMm;
                EXPECT_LE(p.clip ? std::min(inkedBottom, p.rect.bottom()) : inkedBottom, p.rect.bottom() + kTol);
                cut += p.clip;
            }
        }
        // Guards the loop above: if no text were cut, the branches for cut text would never have
        // been exercised.
        EXPECT_GT(cut, 0);
        for (const Expected& e : expected) {
            if (e.version != 0 && e.version != version)
                continue;
            SCOPED_TRACE(e.element);
            const auto printed = placements(*doc, e.element);
            ASSERT_FALSE(printed.empty());
            const Primitive& p = *printed.front().item;
            EXPECT_DOUBLE_EQ(doc->fonts[p.font].pointSize, e.pointSize);
            EXPECT_EQ(p.clip, e.cut);
        }
    }
}

TEST_F(Layouts, EmptyListsAndLegendsPrintNothing)
{
    // Company 2 (line 20): chamber 2 holds no carcass row of its own; no
    // carcass has an anomaly, so the anomaly legend has no rows.
    s.carcass(1, 600, 2, 1, 101, 102);
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        open(version, 20);
        request.showSignatures = true;
        const auto doc = produce();
        // One page for each of the two chambers, the empty one included, and one for the summary.
        ASSERT_EQ(doc->pages.size(), 3u);
        const platform::report::Page& empty = doc->pages[1];
        EXPECT_EQ(empty.find("ppDBText20")->text, "2 - Câmara 2");
        EXPECT_EQ(empty.find("ppDBText17"), nullptr) << "blank total";
        for (const char* none : {"ppLabelTituloSeq", "ppShapeTituloSeq", "ppDBTextSeq", "ppShape5", "ppLabel17"})
            EXPECT_TRUE(empty.all(none).empty()) << none;
        // The chamber with rows has its titles.
        EXPECT_FALSE(doc->pages[0].all("ppLabelTituloSeq").empty());

        for (const char* none : {"ppShapeTituloppSubReport2", "ppLabelTituloppSubReport2", "ppLineFimppSubReport2",
                                 "ppLineEsquerdappSubReport2"})
            EXPECT_TRUE(placements(*doc, none).empty()) << none;
        // The signatures keep their design distance to the last legend that printed.
        const bool conforming = !placements(*doc, "ppLineFimppSubReport3").empty();
        const double legendsEnd =
            placements(*doc, conforming ? "ppLineFimppSubReport3" : "ppLineFimppSubReport6").at(0).top + 0.794;
        // End of that legend in the design: 21.708 or 14.023. The signature line sits at 48.418
        // there, so it must follow the printed legend by 26.710 or 34.395, whichever legend was
        // last.
        const double designEnd = conforming ? 16.681 + 5.027 : 8.996 + 5.027;
        EXPECT_NEAR(placements(*doc, "ppLineInspetor").at(0).top, legendsEnd + 48.418 - designEnd, kTol);
    }
}

} // namespace

// Runs one after another on one connection: each shows the lists staged for it
// and the database as it stands when it begins, whatever the run before read.
TEST_F(Layouts, EachRunShowsItsOwnListsAndTheDataOfItsOwnTime)
{
    carcassesWithReasons(2);
    // Reason 103 exists from the start, but no side refers to it yet. Its absence from the second
    // run shows that the legend lists only reasons in use.
    s.db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 103}, {"CODIGO", 103}, {"SIGLA", "M3"},
                                            {"DESCRICAO", "Motivo 3"}});
    s.companyLot(2);
    s.carcassInLot(50, 2, 50, 101);
    // Hides the fixture's helper of the same name and collects the texts of all elements on all
    // pages. The set compares whole texts, so "BR1" is not found inside a longer one.
    const auto texts = [](const Document& doc) {
        QSet<QString> seen;
        for (const auto& page : doc.pages)
            for (const Primitive& item : page.items)
                if (item.kind == Primitive::Kind::Text)
                    seen.insert(item.text);
        return seen;
    };
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        open(version);
        // Three runs share one opened report. The lot list is replaced, not extended, and each run
        // is finished before the next one starts.
        const auto runOn = [&](const QString& lot) {
            request.lots = {lot};
            const auto doc = produce();
            run->finish();
            return texts(*doc);
        };
        const QSet<QString> first = runOn("1");
        EXPECT_TRUE(first.contains("BR1"));
        EXPECT_FALSE(first.contains("BR50"));
        EXPECT_TRUE(first.contains("101 - Motivo 1"));

        // Only the staged lot list differs from the run before.
        const QSet<QString> second = runOn("2");
        EXPECT_FALSE(second.contains("BR1"));
        EXPECT_TRUE(second.contains("BR50"));
        EXPECT_FALSE(second.contains("101 - Motivo 1"));
        EXPECT_FALSE(second.contains("103 - Motivo 3"));

        // Another connection gives a side already reported an anomaly.
        s.anomaly(50, "A", "CAM", 103);
        // Same lot as the second run, so only the database differs. Reason 103 can appear only if
        // the anomalies are read again for this run.
        const QSet<QString> third = runOn("2");
        EXPECT_TRUE(third.contains("BR50"));
        EXPECT_TRUE(third.contains("103 - Motivo 3"));
        // The data is shared by both versions: left in place, this anomaly would make the second
        // run of version 8 show reason 103 too early.
        s.db.exec("DELETE FROM HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 50");
    }
}
