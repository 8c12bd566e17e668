/*
 * Builds reports, runs them through produce and reads back the pages, checking where rows, titles,
 * totals and footers landed. The tests around ChamberReport tag rows with a running SEQ, so a
 * lost, doubled or swapped row shows as a gap in that sequence. Helper placements finds printed
 * elements by name with their page, column and top, and the expectations are worked out in
 * millimetres from the page margins and band heights. Handlers and layout switches are set on the
 * report before production starts, because they are what the run is meant to obey. The last part
 * of the ground covered is stopping: by cancel, by exception and by dropping a run halfway.
 */
#include "ReportFixtures.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QSet>

#include <set>

using namespace r08::platform::report;
using namespace r08::testing;

namespace {

// Slack for millimetre sums in doubles, far below any band height used here.
constexpr double kEps = 1e-6;

// The outer level is chambers, the inner one lots, each number a row count: {{30, 45}, {10}} gives
// 85.
int totalRows(const std::vector<std::vector<int>>& lots)
{
    int n = 0;
    for (const auto& c : lots)
        for (int l : c)
            n += l;
    return n;
}

// Every SEQ printed exactly once and in order, reading page by page, column by column.
void expectEveryRowOnceInOrder(const Document& doc, int rows)
{
    const auto seq = placements(doc, QStringLiteral("seq"));
    // The size is checked first so that seq[i] stays in range. A failed ASSERT leaves only this
    // helper; the calling test carries on.
    ASSERT_EQ(int(seq.size()), rows);
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(seq[i].text.toInt(), i) << "at page " << seq[i].page << " column " << seq[i].column;
}

} // namespace

TEST(Pagination, NewspaperColumnsPrintEveryRowOnceWithHeadersOnEveryPageAndColumn)
{
    // Lots that fill several pages; the 70-row lot is taller than a column.
    const std::vector<std::vector<int>> lots{{30, 45, 25, 60, 40, 70, 12}, {10, 5}};
    ChamberReport r(lots, 2);
    const auto doc = produce(r.report);
    ASSERT_TRUE(doc->complete);
    expectEveryRowOnceInOrder(*doc, totalRows(lots));
    ASSERT_GE(doc->pages.size(), 4u);

    const auto seq = placements(*doc, QStringLiteral("seq"));
    std::set<std::pair<int, int>> columnsUsed;
    for (const auto& s : seq) {
        // A set, so many rows in one column leave a single entry, which the count of column titles
        // below relies on.
        columnsUsed.insert({s.page, s.column});
        // Right column at the second column's edge.
        EXPECT_NEAR(s.item->rect.left(), 6.35 + (s.column == 1 ? 145.325 : 0), 1e-3);
    }
    for (int p = 1; p <= int(doc->pages.size()); ++p) {
        const Page& page = doc->pages[p - 1];
        EXPECT_EQ(page.all(QStringLiteral("hdr")).size(), 1u) << "page " << p;
        EXPECT_EQ(page.all(QStringLiteral("chName")).size(), 1u) << "page " << p;
        ASSERT_TRUE(page.find(QStringLiteral("pageCaption")));
        EXPECT_EQ(page.find(QStringLiteral("pageCaption"))->text, QStringLiteral("Página %1").arg(p));
        // A column title on top of every column holding rows, and nowhere else.
        const auto titles = page.all(QStringLiteral("colTitle"));
        int used = 0;
        // Adds 0 or 1 per column, so a last page filled only in its left column expects one title,
        // not two.
        for (int c = 0; c < 2; ++c)
            used += columnsUsed.count({p, c});
        EXPECT_EQ(int(titles.size()), used) << "page " << p;
        for (const Primitive* t : titles) {
            for (const auto& s : seq) {
                if (s.page == p && s.column == t->column) {
                    EXPECT_LT(t->rect.top(), s.top);
                }
            }
        }
        // Nothing of the body runs into the footer.
        for (const auto& s : seq) {
            if (s.page == p) {
                // 210 mm page height less the 6.35 margin and the 8 mm page footer leaves 195.65
                // as the lowest edge for a row.
                EXPECT_LE(s.item->rect.bottom(), 210 - 6.35 - 8 + kEps);
            }
        }
    }
    // The chamber header of every page names the chamber its rows belong to,
    // and the second chamber starts on a page of its own.
    for (const auto& s : seq) {
        // The first chamber holds 282 rows, so SEQ 0 to 281 belong to it and 282 to 296 to the
        // second. A page shared by both chambers would fail here, since it has a single name in
        // its header.
        const int chamber = s.text.toInt() < totalRows({lots[0]}) ? 1 : 2;
        EXPECT_EQ(doc->pages[s.page - 1].find(QStringLiteral("chName"))->text,
                  QStringLiteral("Câmara %1").arg(chamber));
    }
    // The page event must run once per page, also on pages that merely continue a chamber.
    EXPECT_EQ(r.pageEvents, int(doc->pages.size()));
}

TEST(Pagination, KeptTogetherLotMovesWholeUnlessTallerThanAColumn)
{
    const std::vector<std::vector<int>> lots{{30, 45, 25, 60, 40, 70, 12}};
    ChamberReport r(lots, 2);
    const auto doc = produce(r.report);
    const auto seq = placements(*doc, QStringLiteral("seq"));
    const auto lot = placements(*doc, QStringLiteral("lot"));
    ASSERT_EQ(seq.size(), lot.size());

    // Lot name to the distinct page and column pairs it touches; a set of size 1 means the lot was
    // not split.
    std::map<QString, std::set<std::pair<int, int>>> columnsOfLot;
    for (const auto& l : lot)
        columnsOfLot[l.text].insert({l.page, l.column});
    // Rows per column of this layout: (197.3 - 20 - 10 - 8 - 8) / 2.91.
    const int capacity = int((197.3 - 20 - 10 - 8 - 8) / 2.91);
    // The capacity comes to 151.3 / 2.91 = 51.99, cut to 51 whole rows. Lots are named from 100 in
    // order, so only 103 (60 rows) and 105 (70 rows) may split.
    int index = 0;
    for (int size : lots[0]) {
        const QString name = QString::number(100 + index++);
        if (size <= capacity)
            EXPECT_EQ(columnsOfLot[name].size(), 1u) << "lot " << name.toStdString() << " split";
        else
            EXPECT_GT(columnsOfLot[name].size(), 1u);
    }
    // The lot taller than a column is split where it stands, not moved first.
    for (size_t i = 1; i < lot.size(); ++i)
        if (lot[i].text == QStringLiteral("105") && lot[i - 1].text == QStringLiteral("104")) {
            // Neighbouring rows of lots 104 and 105 mark the border between them. Moving 105 first
            // would gain nothing, as its 70 rows exceed the 51 of a fresh column.
            EXPECT_EQ(lot[i].page, lot[i - 1].page);
            EXPECT_EQ(lot[i].column, lot[i - 1].column);
        }
    // A moved lot leaves no empty column behind, and the lot counts are right.
    std::set<std::pair<int, int>> withRows;
    for (const auto& s : seq)
        withRows.insert({s.page, s.column});
    for (const auto& t : placements(*doc, QStringLiteral("colTitle")))
        EXPECT_TRUE(withRows.count({t.page, t.column})) << "empty column on page " << t.page;
    // One total per lot, in lot order: a lot that was laid out, then moved, must not count its
    // rows twice.
    const auto counts = placements(*doc, QStringLiteral("lotCount"));
    ASSERT_EQ(counts.size(), lots[0].size());
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i].text.toInt(), lots[0][i]);
    // A moved lot prints its own rows, each once and in order.
    for (size_t i = 0; i < seq.size(); ++i)
        ASSERT_EQ(seq[i].text, QString::number(i)) << "page " << seq[i].page << ", column " << seq[i].column;
}

TEST(Pagination, ColumnFooterClosesEveryColumnAboveThePageFooter)
{
    const std::vector<std::vector<int>> lots{{30, 45, 25, 60, 40, 70, 12}};
    ChamberReport r(lots, 2);
    // The band goes on the list's own report, the one that runs in columns, not on the outer
    // report that owns the pages.
    r.list->report()
        .addBand(Band::Kind::ColumnFooter, QStringLiteral("columnFooter"), mm(4))
        .add<Label>(QStringLiteral("colEnd"), Box{0, 0, mm(20), mm(4)}, QStringLiteral("fim"));
    const auto doc = produce(r.report);
    expectEveryRowOnceInOrder(*doc, totalRows(lots));

    // Rows come in reading order, so each assignment overwrites the one above it and the lowest
    // row of the column remains.
    std::map<std::pair<int, int>, double> lastBottom;
    for (const auto& row : placements(*doc, QStringLiteral("seq")))
        lastBottom[{row.page, row.column}] = row.item->rect.bottom();
    for (const auto& row : placements(*doc, QStringLiteral("lotCount"))) {
        // A lot's total can stand below its last row, hence the maximum. A column holding only a
        // total gets its entry here and so counts as used.
        auto& bottom = lastBottom[{row.page, row.column}];
        bottom = std::max(bottom, row.item->rect.bottom());
    }
    std::map<std::pair<int, int>, int> footers;
    for (const auto& end : placements(*doc, QStringLiteral("colEnd"))) {
        const std::pair<int, int> where{end.page, end.column};
        ++footers[where];
        // Must come before the lookups below: operator[] would add a missing column with bottom 0
        // and hide the stray footer.
        ASSERT_TRUE(lastBottom.count(where)) << "footer of an empty column on page " << end.page;
        EXPECT_GE(end.top, lastBottom[where] - 1e-6);
        EXPECT_LE(end.item->rect.bottom(), 210 - 6.35 - 8 + 1e-6);
    }
    // Walks the used columns, so a column with rows but no footer is caught too: footers[where]
    // then yields 0.
    for (const auto& [where, bottom] : lastBottom)
        EXPECT_EQ(footers[where], 1) << "page " << where.first << " column " << where.second;
}

TEST(Pagination, EventReopeningTheWalkedDataSetDoesNotRestartTheWalk)
{
    const std::vector<std::vector<int>> lots{{50, 50, 50, 50, 50}};
    ChamberReport r(lots, 1);
    // The handler reopens the very data set being walked, in the middle of the walk. The engine
    // has to carry on from the row it was at, or rows would repeat or go missing after a page
    // break.
    r.report.band(Band::Kind::PageHeader)->beforePrint = [&](Band&) { r.rows.reopen(); };
    const auto doc = produce(r.report);
    // Shows that the event really fired during the run; without it the row check could pass
    // untested.
    EXPECT_GE(r.rows.reopenCount(), 2);
    expectEveryRowOnceInOrder(*doc, 250);
}

TEST(Pagination, ReprintedLotHeaderOpensEveryPageAndColumnTheLotContinuesOn)
{
    for (const int columns : {1, 2}) {
        SCOPED_TRACE(columns);
        const std::vector<std::vector<int>> lots{{20, 150, 30}};
        ChamberReport r(lots, columns);
        // With this switch the header prints again wherever the lot goes on. The 150-row lot
        // cannot fit one column, so at least one continuation is certain for both column counts.
        r.lotGroup->reprintHeader = true;
        r.lotGroup->header().height = mm(9.26);
        r.lotGroup->header().add<DBText>(QStringLiteral("lotTitle"), Box{0, mm(2), mm(20), mm(4)}, &r.rows,
                                         QStringLiteral("LOT"));
        const auto doc = produce(r.report);
        expectEveryRowOnceInOrder(*doc, 200);

        // The first row of every column sits under a title naming its own lot,
        // the first title of that column.
        const auto titles = placements(*doc, QStringLiteral("lotTitle"));
        const auto rows = placements(*doc, QStringLiteral("lot"));
        // try_emplace keeps the first entry per column and ignores later ones. The map's order of
        // page, then column is also reading order, which the loop over firstRow needs.
        std::map<std::pair<int, int>, Placement> firstRow, firstTitle;
        for (const auto& row : rows)
            firstRow.try_emplace({row.page, row.column}, row);
        for (const auto& t : titles)
            firstTitle.try_emplace({t.page, t.column}, t);
        int continuations = 0;
        QString previousLot;
        for (const auto& [where, row] : firstRow) {
            ASSERT_TRUE(firstTitle.count(where)) << "page " << where.first << " column " << where.second;
            const Placement& title = firstTitle.at(where);
            EXPECT_EQ(title.text, row.text);
            EXPECT_LT(title.top, row.top);
            // The column opens with the lot that closed the column before it, so its title is a
            // reprint.
            if (row.text == previousLot)
                ++continuations;
            // Runs over all rows of this column and ends with the lot of the last one, ready for
            // the next column.
            for (const auto& x : rows)
                if (std::make_pair(x.page, x.column) == where)
                    previousLot = x.text;
        }
        // Once per lot plus once per column a lot continues in: nowhere else.
        EXPECT_GE(continuations, 1);
        // Three lots give three titles, plus one per continued column. A header printed at a
        // column's foot and again at the next top would raise the count.
        EXPECT_EQ(int(titles.size()), 3 + continuations);
    }
}

TEST(Events, RunInTheirOrderAndCanChangeWhatPrints)
{
    // The sizes force a page break: on a portrait page 284.3 - 10 - 10 leaves 264.3 mm, and three
    // rows of 90 take 270.
    MemoryPipeline data({QStringLiteral("N")}, {{1}, {2}, {3}});
    Report report(QStringLiteral("r"), &data);
    QStringList order;
    report.beforePrint = [&](Report&) { order << "report"; };
    Band& header = report.addBand(Band::Kind::PageHeader, QStringLiteral("header"), mm(10));
    header.beforePrint = [&](Band&) { order << "page"; };
    Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("detail"), mm(90));
    auto& n = detail.add<DBText>(QStringLiteral("n"), Box{0, 0, mm(20), mm(4)}, &data, QStringLiteral("N"));
    detail.beforePrint = [&](Band&) {
        const int v = data.value(QStringLiteral("N")).toInt();
        order << QStringLiteral("row%1").arg(v);
        // The one element serves every row, so both branches must assign; setting red alone would
        // leave it red for the rows that follow.
        n.color = v == 2 ? Qt::red : Qt::black;
        n.visible = v != 3;
    };
    Band& summary = report.addBand(Band::Kind::Summary, QStringLiteral("summary"), mm(10));
    summary.beforePrint = [&](Band& b) {
        order << "summary";
        // Hiding the band from its own event still works, because the event runs before the band
        // is laid out. The event itself is recorded all the same.
        b.visible = false;
    };
    summary.add<Label>(QStringLiteral("never"), Box{0, 0, mm(10), mm(4)}, QStringLiteral("x"));
    Band& footer = report.addBand(Band::Kind::PageFooter, QStringLiteral("footer"), mm(10));
    footer.beforePrint = [&](Band&) { order << "footer"; };

    const auto doc = produce(report);
    // "row3" stands before the first "footer": its event runs, then the band turns out not to fit
    // and goes to page two. It appears once, so a moved band does not run its event again.
    EXPECT_EQ(order, (QStringList{"report", "page", "row1", "row2", "row3", "footer", "page", "summary", "footer"}));
    const auto printed = placements(*doc, QStringLiteral("n"));
    // Two and not three, as row 3 switched the element off while its band still took up its place.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].item->color, QColor(Qt::black));
    EXPECT_EQ(printed[1].item->color, QColor(Qt::red));
    EXPECT_TRUE(placements(*doc, QStringLiteral("never")).empty());
}

TEST(Pagination, BandTallerThanAPageStillEnds)
{
    MemoryPipeline data({QStringLiteral("N")}, {{1}, {2}});
    Report report(QStringLiteral("tall"), &data);
    // Neither this band nor the 400 mm page header fits the 284.3 mm of a page. Waiting for a page
    // with enough room would go on without end.
    Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("detail"), mm(700));
    detail.add<DBText>(QStringLiteral("top"), Box{0, 0, mm(20), mm(4)}, &data, QStringLiteral("N"));
    detail.add<Label>(QStringLiteral("deep"), Box{0, mm(650), mm(20), mm(4)}, QStringLiteral("fundo"));
    Band& header = report.addBand(Band::Kind::PageHeader, QStringLiteral("header"), mm(400));
    header.add<Label>(QStringLiteral("huge"), Box{0, 0, mm(20), mm(4)}, QStringLiteral("x"));
    report.page.landscape = false;
    const auto doc = produce(report);
    ASSERT_TRUE(doc->complete);
    EXPECT_EQ(placements(*doc, QStringLiteral("top")).size(), 2u);
    EXPECT_EQ(placements(*doc, QStringLiteral("deep")).size(), 2u);
    // A loose bound: 700 mm needs three pages, so two records take about six. Many more would mean
    // pages made without progress.
    EXPECT_LT(doc->pages.size(), 20u);

    // Blank space at the end of a tall band makes no page of its own.
    Report blank(QStringLiteral("blank"));
    // Only the top 4 mm of the 500 hold anything, so the cut-off rest is dropped instead of
    // opening a second page.
    blank.addBand(Band::Kind::Title, QStringLiteral("title"), mm(500))
        .add<Label>(QStringLiteral("only"), Box{0, 0, mm(20), mm(4)}, QStringLiteral("x"));
    blank.addBand(Band::Kind::Detail, QStringLiteral("none"), 0);
    EXPECT_EQ(produce(blank)->pages.size(), 1u);
}

TEST(Pagination, ProductionMakesOnePagePerStepAndEventFailuresPropagate)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50}}, 1);
    Document doc;
    size_t fullPages = 0;
    {
        Production production(r.report, doc);
        ASSERT_TRUE(production.nextPage());
        // One call makes one page and no more, and the page event has run just for that page.
        EXPECT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(r.pageEvents, 1);
        ASSERT_TRUE(production.nextPage());
        EXPECT_EQ(doc.pages.size(), 2u);
        EXPECT_FALSE(doc.complete);
        int steps = 2;
        // The closing call returns false and adds no page, so steps matches the page count; it
        // starts at 2 for the calls made above.
        while (production.nextPage())
            ++steps;
        EXPECT_EQ(steps, int(doc.pages.size()));
        EXPECT_TRUE(doc.complete);
        EXPECT_TRUE(production.finished());
        fullPages = doc.pages.size();
    }
    // A failing event on the third page ends the run with its own error.
    r.report.band(Band::Kind::PageHeader)->beforePrint = [&](Band&) {
        // This handler replaces the one set before, so it has to count for itself. Pages 1 and 2
        // pass, the third raises the counter to 3 and throws.
        if (++r.pageEvents > 2)
            throw r08::Error(QStringLiteral("falha na consulta"));
    };
    r.pageEvents = 0;
    try {
        produce(r.report);
        // Reached only if produce returned normally, which would mean the error was swallowed on
        // its way out.
        FAIL() << "no error";
    } catch (const r08::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("falha na consulta"));
    }
    // Stopped halfway: nothing left behind that a new run trips over.
    r.report.band(Band::Kind::PageHeader)->beforePrint = {};
    Document partial;
    {
        // Destroyed after a single page, with the walk over the data unfinished. The run that
        // follows uses the same report and must start from the first row.
        Production abandoned(r.report, partial);
        abandoned.nextPage();
    }
    const auto again = produce(r.report);
    EXPECT_TRUE(again->complete);
    // Same page count as the undisturbed run at the top of the test.
    EXPECT_EQ(again->pages.size(), fullPages);
    expectEveryRowOnceInOrder(*again, 300);
}

TEST(Pagination, BandTallerThanAPageIsNotCutThroughARegion)
{
    Report report(QStringLiteral("tall"));
    Band& band = report.addBand(Band::Kind::Title, QStringLiteral("title"), mm(500));
    band.add<Label>(QStringLiteral("first"), Box{0, 0, mm(20), mm(4)}, QStringLiteral("início"));
    // Straddles the end of the first page (284.3 mm of printable height).
    auto& region = band.add<Region>(QStringLiteral("block"), Box{0, mm(270), mm(100), mm(30)});
    // Elements in a region are placed in the band's coordinates, not the region's: the frame has
    // the same 270 mm top as its region.
    region.add<Shape>(QStringLiteral("frame"), Box{0, mm(270), mm(100), mm(30)});
    region.add<Label>(QStringLiteral("inside"), Box{mm(2), mm(290), mm(40), mm(4)}, QStringLiteral("dentro"));
    band.add<Label>(QStringLiteral("last"), Box{0, mm(495), mm(20), mm(4)}, QStringLiteral("fim"));
    report.addBand(Band::Kind::Detail, QStringLiteral("none"), 0);
    const auto doc = produce(report);
    ASSERT_EQ(doc->pages.size(), 2u);
    const auto frames = placements(*doc, QStringLiteral("frame"));
    ASSERT_EQ(frames.size(), 1u);
    // The region spans 270 to 300 mm and the page ends at 284.3, so the cut moves up to 270 and
    // the block opens page two.
    EXPECT_EQ(frames[0].page, 2);
    EXPECT_NEAR(frames[0].top, 6.35, 1e-6);
    EXPECT_NEAR(frames[0].item->rect.height(), 30, 1e-6);
    EXPECT_EQ(placements(*doc, QStringLiteral("inside"))[0].page, 2);
    // What follows counts from the cut: 495 - 270 puts it 225 mm below the margin, at 231.35. A
    // cut at 284.3 would give another value.
    EXPECT_NEAR(placements(*doc, QStringLiteral("last"))[0].top, 6.35 + 495 - 270, 1e-6);
}

TEST(Pagination, CancelKeepsThePagesMadeSoFar)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50}}, 1);
    Document doc;
    // The callback gets the pages made so far and returns whether to go on: true after page 1,
    // false after page 2. Both pages stay in the document, which is not marked complete.
    const bool done = produce(r.report, doc, [](const Document&, int pages) { return pages < 2; });
    EXPECT_FALSE(done);
    EXPECT_FALSE(doc.complete);
    EXPECT_EQ(doc.pages.size(), 2u);
}

TEST(Pagination, SummaryStartsAPageOfItsOwnWhereTheDataStandsOnTheLastRecord)
{
    ChamberReport r({{30}, {20}}, 2);
    Band& summary = r.report.addBand(Band::Kind::Summary, QStringLiteral("summary"), mm(10));
    summary.newPage = true;
    summary.add<Label>(QStringLiteral("summaryTitle"), Box{0, 0, mm(40), mm(4)}, QStringLiteral("Resumo"));
    // Page footer and page event read the current chamber, so they show where the data stands when
    // the summary's page is made.
    r.report.band(Band::Kind::PageFooter)
        ->add<DBText>(QStringLiteral("footName"), Box{0, mm(1), mm(40), mm(4)}, &r.chambers, QStringLiteral("NAME"));
    QStringList seenByPageEvent;
    r.report.band(Band::Kind::PageHeader)->beforePrint = [&](Band&) {
        seenByPageEvent << r.chambers.value(QStringLiteral("NAME")).toString();
    };
    const auto doc = produce(r.report);
    ASSERT_EQ(doc->pages.size(), 3u);
    const Page& last = doc->pages.back();
    ASSERT_TRUE(last.find(QStringLiteral("summaryTitle")));
    EXPECT_FALSE(last.find(QStringLiteral("seq")));
    EXPECT_TRUE(last.find(QStringLiteral("hdr")));
    // The walk is over by then, yet the name is still there: the data has to stand on its last
    // record, not past it, where a pipeline has no value to print.
    EXPECT_EQ(last.find(QStringLiteral("footName"))->text, QStringLiteral("Câmara 2"));
    EXPECT_EQ(seenByPageEvent, (QStringList{"Câmara 1", "Câmara 2", "Câmara 2"}));
}

TEST(Pagination, ALotHeaderIsNeverLeftAloneAtTheFootOfAColumn)
{
    // A first lot that ends at every height near a column's foot, then a lot
    // taller than a whole column: its header must stand over its first rows.
    for (int first = 40; first <= 56; ++first) {
        SCOPED_TRACE(first);
        ChamberReport r({{first, 150}}, 1);
        r.lotGroup->reprintHeader = true;
        r.lotGroup->header().height = mm(9.26);
        r.lotGroup->header().add<DBText>(QStringLiteral("lotTitle"), Box{0, mm(2), mm(20), mm(4)}, &r.rows,
                                         QStringLiteral("LOT"));
        const auto doc = produce(r.report);
        expectEveryRowOnceInOrder(*doc, first + 150);
        const auto rows = placements(*doc, QStringLiteral("lot"));
        const auto totals = placements(*doc, QStringLiteral("lotCount"));
        for (const auto& title : placements(*doc, QStringLiteral("lotTitle"))) {
            // Followed by a row of its lot, or (continued) by the lot's total.
            const auto below = [&](const Placement& p) {
                return p.page == title.page && p.column == title.column && p.top > title.top;
            };
            // A total carries a row count and no lot name, so it can be matched by position only,
            // while rows are matched by lot as well.
            const bool followed =
                std::any_of(rows.begin(), rows.end(), [&](const Placement& row) { return below(row) && row.text == title.text; })
                || std::any_of(totals.begin(), totals.end(), below);
            EXPECT_TRUE(followed) << "lot " << title.text.toStdString() << " alone on page " << title.page;
        }
    }
}

TEST(Pagination, ALotAfterOneThatRanOverAPageMovesWholeWhenItFitsAFreshOne)
{
    // The first lot runs over a page and has its header reprinted there; the
    // second one does not fit the rest of that page but fits a fresh one,
    // where no header of the first lot comes back.
    for (const int columns : {1, 2}) {
        SCOPED_TRACE(columns);
        // The 47 rows take 136.77 mm and their title 9.26, together 146.03. Reserving another 9.26
        // for a reprint of the first lot's header would ask for 155.29 and could make the lot look
        // too tall for a fresh column, so that it is split.
        ChamberReport r({{100, 47}}, columns);
        r.lotGroup->reprintHeader = true;
        r.lotGroup->header().height = mm(9.26);
        r.lotGroup->header().add<DBText>(QStringLiteral("lotTitle"), Box{0, mm(2), mm(20), mm(4)}, &r.rows,
                                         QStringLiteral("LOT"));
        const auto doc = produce(r.report);
        expectEveryRowOnceInOrder(*doc, 147);
        // Collects the columns that lot 101, the second one, touches; a single entry means it
        // moved whole.
        std::set<std::pair<int, int>> where;
        for (const auto& row : placements(*doc, QStringLiteral("lot")))
            if (row.text == QStringLiteral("101"))
                where.insert({row.page, row.column});
        EXPECT_EQ(where.size(), 1u) << "the second lot was split";
    }
}
