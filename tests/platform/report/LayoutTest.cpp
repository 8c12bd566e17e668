/*
 * Checks the geometry of single bands and blocks: stretching, shifting, anchoring, wrapping,
 * images, totals and the way tall blocks cross pages. Reports are built in code, run through
 * produce and measured on the resulting primitives, whose rects are in millimetres from the page's
 * corner. Expected positions are therefore sums of the 6.35 mm margin, design offsets and the
 * growth of what stands above. The helper addLegend supplies a child report of known height, 6 +
 * 4n + 1 mm for n rows, on which the shifting and page-break tests base their numbers. Pipelines
 * are handed over by pointer and have to outlive the production.
 */
#include "ReportFixtures.h"

#include <gtest/gtest.h>

using namespace r08::platform::report;
using namespace r08::testing;

namespace {

// Lengths count in thousandths of a millimetre, so this allows for one unit of rounding.
constexpr double kTol = 1e-3;

// A legend-like child report: a title band, one row per record, a closing band.
SubReport& addLegend(Band& band, const QString& name, Length top, MemoryPipeline* data)
{
    // The box is 5.027 mm high by design, but the content decides the printed height: 12 rows make
    // 6 + 48 + 1 = 55 mm. Tests use the difference as the growth that pushes later elements down.
    auto& sub = band.add<SubReport>(name, Box{0, top, mm(100), mm(5.027)});
    Report& child = sub.report();
    child.pipeline = data;
    // Element names start with the given name, so several legends in one report can be told apart.
    // The caption sits 1 mm into its title band, which is why tests subtract 1 to get the legend's
    // top.
    child.addBand(Band::Kind::Title, name + QStringLiteral("Title"), mm(6))
        .add<Label>(name + QStringLiteral("Caption"), Box{0, mm(1), mm(50), mm(4)}, name);
    child.addBand(Band::Kind::Detail, name + QStringLiteral("Row"), mm(4))
        .add<DBText>(name + QStringLiteral("Text"), Box{0, 0, mm(90), mm(4)}, data, QStringLiteral("D"));
    // An empty closing band of 1 mm; tests add it to the bottom of the last row to get the
    // legend's end.
    child.addBand(Band::Kind::Summary, name + QStringLiteral("End"), mm(1));
    return sub;
}

std::vector<QVariantList> lines(int n)
{
    // Gives records with the single value "item 0", "item 1" and so on; with n = 0 the list is
    // empty.
    std::vector<QVariantList> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QStringLiteral("item %1").arg(i)});
    return rows;
}

} // namespace

TEST(Layout, WrappedTextStretchesTheRowAndPushesTheNextOne)
{
    const QString longText = QStringLiteral("EUA CHILE UNIÃO EUROPEIA CHINA HONG KONG RÚSSIA ARÁBIA SAUDITA EGITO");
    MemoryPipeline data({QStringLiteral("T")}, {{longText}, {QStringLiteral("CHILE")}, {longText}});
    Report report(QStringLiteral("r"), &data);
    Band& row = report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(2.91));
    // Band and text both need the switch: the text may then grow with its lines and the band with
    // the text.
    row.stretch = true;
    auto& box = row.add<Shape>(QStringLiteral("box"), Box{0, 0, mm(30), mm(2.91)});
    // The shape has no content to grow by; it takes the height the band ends up with, so this can
    // be settled only after the text is measured.
    box.followBandHeight = true;
    auto& text = row.add<DBText>(QStringLiteral("text"), Box{mm(1), 0, mm(28), mm(2.9)}, &data, QStringLiteral("T"));
    text.font.pointSize = 7;
    text.wrap = Wrap::Words;
    text.stretch = true;
    // A box without width, drawn as an upright line along its left edge, so its height is what
    // gets compared.
    auto& rule = row.add<Line>(QStringLiteral("rule"), Box{mm(30), 0, 0, mm(2.91)}, Line::Position::Left);
    rule.followBandHeight = true;

    const auto doc = produce(report);
    const auto boxes = placements(*doc, QStringLiteral("box"));
    const auto texts = placements(*doc, QStringLiteral("text"));
    const auto rules = placements(*doc, QStringLiteral("rule"));
    ASSERT_EQ(boxes.size(), 3u);
    // More than one break means at least three lines, enough to outgrow the 2.91 mm row clearly.
    EXPECT_GT(texts[0].text.count(u'\n'), 1);
    EXPECT_GT(boxes[0].item->rect.height(), 2.91 * 2);
    // The short row between two long ones returns to its design height: the stretch of one record
    // must not stick to the next.
    EXPECT_NEAR(boxes[1].item->rect.height(), 2.91, kTol);
    for (int i = 0; i < 3; ++i) {
        // Box and rule take the row's height; the text stays inside it.
        EXPECT_NEAR(rules[i].item->rect.height(), boxes[i].item->rect.height(), kTol);
        EXPECT_LE(texts[i].item->rect.bottom(), boxes[i].item->rect.bottom() + kTol);
        if (i > 0) {
            EXPECT_NEAR(boxes[i].top, boxes[i - 1].item->rect.bottom(), kTol);
        }
    }
    // Every word printed, none lost to the wrapping.
    EXPECT_EQ(texts[0].text.split(QRegularExpression(QStringLiteral("\\s+"))).join(u' '), longText);
}

TEST(Layout, WrapAtAnyCharacterFillsLinesToTheWidth)
{
    const QString text = QStringLiteral("101,102,103,104,105,106,107,108,109,110,111,112,113");
    MemoryPipeline data({QStringLiteral("T")}, {{text}});
    Report report(QStringLiteral("r"), &data);
    Band& row = report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(4));
    row.stretch = true;
    auto& memo = row.add<DBText>(QStringLiteral("memo"), Box{0, 0, mm(15), mm(4)}, &data, QStringLiteral("T"));
    memo.wrap = Wrap::AnyCharacter;
    memo.stretch = true;
    const auto doc = produce(report);
    const Primitive* p = doc->pages[0].find(QStringLiteral("memo"));
    ASSERT_TRUE(p);
    const QStringList got = p->text.split(u'\n');
    EXPECT_GT(got.size(), 2);
    // Joined without any separator: this wrapping puts breaks in and takes nothing out, as the
    // text has no blanks.
    EXPECT_EQ(got.join(QString()), text);
    // Lines are cut inside the numbers, not only at the commas.
    bool cutInside = false;
    // The last line is left out, since it ends with the text and not at a cut.
    for (int i = 0; i + 1 < got.size(); ++i)
        cutInside |= !got[i].endsWith(u',');
    EXPECT_TRUE(cutInside);
}

TEST(Layout, WrapAtAnyCharacterStartsNoLineWithTheBlankItBrokeAt)
{
    // At 12 mm the breaks fall in and beside words, so some of them meet a blank.
    const QString text = QStringLiteral("Acabamento de gordura fora do padrão da carcaça inteira");
    MemoryPipeline data({QStringLiteral("T")}, {{text}});
    Report report(QStringLiteral("r"), &data);
    Band& row = report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(4));
    row.stretch = true;
    auto& memo = row.add<DBText>(QStringLiteral("memo"), Box{0, 0, mm(12), mm(4)}, &data, QStringLiteral("T"));
    memo.wrap = Wrap::AnyCharacter;
    memo.stretch = true;
    const auto doc = produce(report);
    const Primitive* p = doc->pages[0].find(QStringLiteral("memo"));
    ASSERT_TRUE(p);
    const QStringList got = p->text.split(u'\n');
    ASSERT_GT(got.size(), 3);
    for (const QString& line : got)
        EXPECT_FALSE(line.startsWith(u' ')) << line.toStdString();
    // Only blanks at the breaks go; every other character stays, in order.
    EXPECT_EQ(got.join(QString()).remove(u' '), QString(text).remove(u' '));
}

TEST(Layout, ShiftedChildrenFollowEachOtherAndAnAnchoredRegionEndsBelowThem)
{
    MemoryPipeline a({QStringLiteral("D")}, lines(12));
    MemoryPipeline b({QStringLiteral("D")}, lines(3));
    MemoryPipeline c({QStringLiteral("D")}, lines(5));
    MemoryPipeline none({QStringLiteral("D")}, {});
    // The middle one shown, hidden, or left out for want of rows.
    enum class Middle { Shown, Hidden, Empty };
    for (const Middle middle : {Middle::Shown, Middle::Hidden, Middle::Empty}) {
        SCOPED_TRACE(int(middle));
        const bool middleVisible = middle == Middle::Shown;
        Report report(QStringLiteral("r"));
        Band& band = report.addBand(Band::Kind::Summary, QStringLiteral("summary"), mm(68.527));
        band.stretch = true;
        SubReport& first = addLegend(band, QStringLiteral("first"), mm(8.996), &a);
        SubReport& second =
            addLegend(band, QStringLiteral("second"), mm(16.681), middle == Middle::Empty ? &none : &b);
        SubReport& third = addLegend(band, QStringLiteral("third"), mm(23.824), &c);
        // A chain: the third follows the second, which follows the first. Growth above is passed
        // along, so in the Shown case the first ends at 63.996 mm in the band, the second runs
        // from 66.654 to 85.654 and the third from 87.770 to 114.770.
        second.shiftRelativeTo = &first;
        third.shiftRelativeTo = &second;
        second.visible = middle != Middle::Hidden;
        // Set in all three cases; it takes effect only where the second has no records.
        second.skipWhenEmpty = true;
        auto& region = band.add<Region>(QStringLiteral("signature"), Box{0, mm(36.778), mm(273.844), mm(22.49)});
        // Anchored to the band's bottom, so it goes down by as much as the band grows. Its line
        // and label are given in band coordinates and move along with it.
        region.anchorBottom = true;
        region.add<Line>(QStringLiteral("signLine"), Box{mm(8.658), mm(48.418), mm(81.756), 0});
        region.add<Label>(QStringLiteral("signCaption"), Box{mm(32.206), mm(50.008), mm(34.629), mm(3.4)},
                          QStringLiteral("Inspetor"));
        // The report has no records of its own; the summary is all there is to print.
        report.addBand(Band::Kind::Detail, QStringLiteral("none"), 0).visible = false;
        report.pipeline = nullptr;

        const auto doc = produce(report);
        const Page& page = doc->pages[0];
        const auto firstRows = page.all(QStringLiteral("firstText"));
        ASSERT_EQ(firstRows.size(), 12u);
        const double firstBottom = firstRows.back()->rect.bottom() + 1;  // closing band
        const Primitive* thirdTitle = page.find(QStringLiteral("thirdCaption"));
        ASSERT_TRUE(thirdTitle);
        if (middleVisible) {
            const Primitive* secondTitle = page.find(QStringLiteral("secondCaption"));
            ASSERT_TRUE(secondTitle);
            // Design gap between the first and the second kept: 16.681 - (8.996 + 5.027).
            EXPECT_NEAR(secondTitle->rect.top() - 1, firstBottom + 16.681 - 14.023, kTol);
            EXPECT_GT(thirdTitle->rect.top(), page.all(QStringLiteral("secondText")).back()->rect.bottom());
        } else {
            // The hidden or empty one leaves no trace, not even its title; the third takes its place.
            EXPECT_FALSE(page.find(QStringLiteral("secondCaption")));
            EXPECT_FALSE(page.find(QStringLiteral("secondText")));
            // The third keeps the gap designed for the second, 2.658 mm, and not its own 2.116: it
            // moves into the place that was left free.
            EXPECT_NEAR(thirdTitle->rect.top() - 1, firstBottom + 16.681 - 14.023, kTol);
        }
        const double lastLegendBottom = page.all(QStringLiteral("thirdText")).back()->rect.bottom() + 1;
        const Primitive* line = page.find(QStringLiteral("signLine"));
        const Primitive* caption = page.find(QStringLiteral("signCaption"));
        ASSERT_TRUE(line && caption);
        EXPECT_GT(line->rect.top(), lastLegendBottom);
        // Moved down exactly by the legends' growth: the gap to the last legend is the design one.
        EXPECT_NEAR(line->rect.top() - lastLegendBottom, 48.418 - (23.824 + 5.027), kTol);
        EXPECT_NEAR(caption->rect.top() - line->rect.top(), 50.008 - 48.418, kTol);
    }
}

TEST(Layout, HiddenRegionLeavesNoTraceAndTheBandKeepsItsHeight)
{
    MemoryPipeline data({QStringLiteral("N")}, {{1}, {2}});
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        Report report(QStringLiteral("r"), &data);
        Band& row = report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(3.175));
        row.add<DBText>(QStringLiteral("n"), Box{0, 0, mm(10), mm(3)}, &data, QStringLiteral("N"));
        auto& region = row.add<Region>(QStringLiteral("totals"), Box{mm(20), 0, mm(140), mm(3.175)});
        // Hiding the region must take its frame and caption along, although these remain visible
        // by their own setting.
        region.visible = visible;
        region.add<Shape>(QStringLiteral("frame"), Box{mm(20), 0, mm(139.701), mm(3.175)});
        region.add<Label>(QStringLiteral("caption"), Box{mm(21.3), 0, mm(8.467), mm(3)}, QStringLiteral("TOTAL:"));
        // A hidden memo that would wrap to many lines does not stretch anything.
        row.stretch = true;
        // Both levels may stretch here, so a hidden memo that was still measured would make the
        // row taller and fail the distance check below.
        region.stretch = true;
        auto& memo = region.add<Label>(QStringLiteral("memo"), Box{mm(40), 0, mm(5), mm(3)},
                                       QStringLiteral("uma observação longa que quebraria em muitas linhas"));
        memo.wrap = Wrap::Words;
        memo.stretch = true;
        memo.visible = false;
        const auto doc = produce(report);
        const auto n = placements(*doc, QStringLiteral("n"));
        ASSERT_EQ(n.size(), 2u);
        // The distance between two rows is the height of one: 3.175 mm whether the region shows or
        // not.
        EXPECT_NEAR(n[1].top - n[0].top, 3.175, kTol);
        EXPECT_EQ(placements(*doc, QStringLiteral("frame")).size(), visible ? 2u : 0u);
        EXPECT_EQ(placements(*doc, QStringLiteral("caption")).size(), visible ? 2u : 0u);
        EXPECT_TRUE(placements(*doc, QStringLiteral("memo")).empty());
        for (const auto& frame : placements(*doc, QStringLiteral("frame")))
            EXPECT_NEAR(frame.item->rect.height(), 3.175, kTol);
    }
}

TEST(Layout, CountsAndSumsResetOnGroupBreaksAndTotalsDoNot)
{
    MemoryPipeline data({QStringLiteral("G"), QStringLiteral("V")},
                        {{1, 10}, {1, 5}, {2, 7}, {3, 1}, {3, 2}, {3, -4}});
    Report report(QStringLiteral("r"), &data);
    report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(4));
    Group& g = report.addGroup(QStringLiteral("g"), QStringLiteral("G"));
    g.footer().height = mm(4);
    auto& count = g.footer().add<Calc>(QStringLiteral("count"), Box{0, 0, mm(10), mm(4)}, Calc::Op::Count);
    // Calcs with a reset group start again at each break, but only after the footer has printed
    // the finished value. Those in the summary have no group and run over all records.
    count.resetGroup = &g;
    auto& sum = g.footer().add<Calc>(QStringLiteral("sum"), Box{mm(20), 0, mm(10), mm(4)}, Calc::Op::Sum, &data,
                                     QStringLiteral("V"));
    sum.resetGroup = &g;
    sum.displayFormat = QStringLiteral("#,0;-#,0");
    Band& summary = report.addBand(Band::Kind::Summary, QStringLiteral("summary"), mm(4));
    summary.add<Calc>(QStringLiteral("total"), Box{0, 0, mm(20), mm(4)}, Calc::Op::Sum, &data, QStringLiteral("V"));
    summary.add<Calc>(QStringLiteral("rows"), Box{mm(30), 0, mm(20), mm(4)}, Calc::Op::Count);

    const auto doc = produce(report);
    std::vector<QString> counts, sums;
    for (const auto& p : placements(*doc, QStringLiteral("count")))
        counts.push_back(p.text);
    for (const auto& p : placements(*doc, QStringLiteral("sum")))
        sums.push_back(p.text);
    // Group 1 has two rows summing to 15, group 2 one row of 7, and group 3 three rows with 1 + 2
    // - 4 = -1. The last uses the negative section of the format.
    EXPECT_EQ(counts, (std::vector<QString>{"2", "1", "3"}));
    EXPECT_EQ(sums, (std::vector<QString>{"15", "7", "-1"}));
    // 15 + 7 - 1 = 21 over six rows: group breaks left the totals alone.
    EXPECT_EQ(doc->pages[0].find(QStringLiteral("total"))->text, QStringLiteral("21"));
    EXPECT_EQ(doc->pages[0].find(QStringLiteral("rows"))->text, QStringLiteral("6"));
}

TEST(Layout, CellsAcrossFillRowsOfEightAndTheHeaderGrowsWithThem)
{
    // Both sides of a full row of eight: 8 and 16 just fill theirs, 9 and 17 open a new one with a
    // single cell.
    for (const int lots : {1, 8, 9, 16, 17}) {
        SCOPED_TRACE(lots);
        MemoryPipeline main({QStringLiteral("ID")}, {{1}});
        std::vector<QVariantList> rows;
        for (int i = 1; i <= lots; ++i)
            rows.push_back({i});
        MemoryPipeline lotData({QStringLiteral("LOTE")}, rows);
        Report report(QStringLiteral("r"), &main);
        Group& g = report.addGroup(QStringLiteral("chamber"), QStringLiteral("ID"));
        Band& header = g.header();
        header.height = mm(17.463);
        header.stretch = true;
        auto& frame = header.add<Shape>(QStringLiteral("frame"), Box{0, 0, mm(284.3), mm(17.463)});
        // The frame has to end with the grown header, so it takes the band's final height and not
        // its design height.
        frame.followBandHeight = true;
        frame.fill = QColor();
        auto& sub = header.add<SubReport>(QStringLiteral("lots"), Box{mm(146.315), mm(10.054), mm(48.683), mm(3.969)});
        // Cells run from left to right and then down. The lefts count from the subreport's box,
        // the last column ending at 39.032 + 5.033 = 44.065 of its 48.683 mm.
        sub.fill = SubReport::Fill::Across;
        for (double left : {3.810, 8.842, 13.874, 18.905, 23.937, 28.969, 34.001, 39.032})
            sub.columnLefts.push_back(mm(left));
        sub.columnWidth = mm(5.033);
        sub.report().pipeline = &lotData;
        sub.report()
            .addBand(Band::Kind::Detail, QStringLiteral("cell"), mm(3.969))
            .add<DBText>(QStringLiteral("lot"), Box{mm(0.794), mm(0.265), mm(3.175), mm(3.429)}, &lotData,
                         QStringLiteral("LOTE"));
        Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("detail"), mm(5));
        detail.add<Label>(QStringLiteral("below"), Box{0, 0, mm(10), mm(4)}, QStringLiteral("x"));

        const auto doc = produce(report);
        auto cells = placements(*doc, QStringLiteral("lot"));
        ASSERT_EQ(int(cells.size()), lots);
        // Sorted from top to bottom and left to right, so the check does not depend on the order
        // in which the cells were put on the page.
        std::sort(cells.begin(), cells.end(), [](const Placement& a, const Placement& b) {
            return std::make_pair(a.top, a.item->rect.left()) < std::make_pair(b.top, b.item->rect.left());
        });
        // Rounds up: 8 lots give 1 row, 9 give 2, 17 give 3.
        const int rowsOfLots = (lots + 7) / 8;
        const double top = 6.35 + 10.054 + 0.265;
        for (int i = 0; i < lots; ++i) {
            EXPECT_EQ(cells[i].text.toInt(), i + 1);
            // Cell i stands in column i % 8 and row i / 8. Lot 10 (i = 9) is in the second column
            // of the second row: left 162.301, top 16.669 + 3.969 = 20.638.
            EXPECT_NEAR(cells[i].item->rect.left(), 6.35 + 146.315 + sub.columnLefts[i % 8] / 1000.0 + 0.794, kTol);
            EXPECT_NEAR(cells[i].item->rect.top(), top + (i / 8) * 3.969, kTol);
        }
        // The first row of cells is in the design height already; 17 lots add 2 * 3.969 = 7.938
        // mm, and the blank below the cells is kept.
        const double growth = (rowsOfLots - 1) * 3.969;
        EXPECT_NEAR(doc->pages[0].find(QStringLiteral("frame"))->rect.height(), 17.463 + growth, kTol);
        EXPECT_NEAR(doc->pages[0].find(QStringLiteral("below"))->rect.top(), 6.35 + 17.463 + growth, kTol);
    }
}

TEST(Layout, ImagesFillOrFitTheirBox)
{
    // Twice as wide as high, while the box is square, so fitting and filling give different sizes.
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    struct Case {
        bool stretch, keepAspect, center;
        QRectF expected;  // relative to the box at (10, 10), 40 x 40
    } cases[] = {
        {true, false, true, {0, 0, 40, 40}},
        {true, true, true, {0, 10, 40, 20}},
        {true, true, false, {0, 0, 40, 20}},
        {false, true, false, {0, 0, 200 * 25.4 / 96, 100 * 25.4 / 96}},
    };
    for (const Case& c : cases) {
        Report report(QStringLiteral("r"));
        Band& band = report.addBand(Band::Kind::Title, QStringLiteral("t"), mm(60));
        auto& image = band.add<Image>(QStringLiteral("logo"), Box{mm(10), mm(10), mm(40), mm(40)});
        image.image = wide;
        image.stretch = c.stretch;
        image.keepAspect = c.keepAspect;
        image.center = c.center;
        const auto doc = produce(report);
        const Primitive* p = doc->pages[0].find(QStringLiteral("logo"));
        ASSERT_TRUE(p);
        // Takes off margin and box offset, 16.35 mm each way, to compare with positions inside the
        // box.
        const QRectF got = p->rect.translated(-6.35 - 10, -6.35 - 10);
        EXPECT_NEAR(got.left(), c.expected.left(), 1e-6);
        EXPECT_NEAR(got.top(), c.expected.top(), 1e-6);
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-6);
    }
}

TEST(Layout, ElementsAndBandsAreFoundByNameAtAnyDepth)
{
    Report report(QStringLiteral("r"));
    Band& band = report.addBand(Band::Kind::Summary, QStringLiteral("ppSummaryBand4"), mm(10));
    // Nests a region in a band of a subreport, and in it another subreport with a band of its own,
    // so a search that stops at the first child report misses the inner ones.
    auto& sub = band.add<SubReport>(QStringLiteral("ppSubReport5"), Box{});
    Band& inner = sub.report().addBand(Band::Kind::Summary, QStringLiteral("ppSummaryBand5"), mm(10));
    auto& region = inner.add<Region>(QStringLiteral("ppRegionAssinatura"), Box{});
    auto& label = region.add<Label>(QStringLiteral("ppLabel17"), Box{}, QStringLiteral("x"));
    auto& legend = region.add<SubReport>(QStringLiteral("ppSubReport3"), Box{});
    Band& legendTitle = legend.report().addBand(Band::Kind::Title, QStringLiteral("ppTitleBand3"), mm(8.731));
    Group& g = sub.report().addGroup(QStringLiteral("ppGroup1"), QStringLiteral("LOT"));
    auto& calc = g.footer().add<Calc>(QStringLiteral("ppDBCalc1"), Box{}, Calc::Op::Count);

    EXPECT_EQ(report.findAs<Label>(QStringLiteral("ppLabel17")), &label);
    EXPECT_EQ(report.findAs<Region>(QStringLiteral("ppRegionAssinatura")), &region);
    EXPECT_EQ(report.findAs<Calc>(QStringLiteral("ppDBCalc1")), &calc);
    EXPECT_EQ(report.find(QStringLiteral("ppSubReport5")), &sub);
    // The name exists but belongs to a Calc, so the typed search gives null and not a wrongly cast
    // element.
    EXPECT_EQ(report.findAs<Label>(QStringLiteral("ppDBCalc1")), nullptr);
    EXPECT_EQ(report.find(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(report.findBand(QStringLiteral("ppSummaryBand5")), &inner);
    EXPECT_EQ(report.findBand(QStringLiteral("ppSummaryBand4")), &band);
    EXPECT_EQ(report.findGroup(QStringLiteral("ppGroup1")), &g);
    // The deepest case: through two subreports and a region.
    EXPECT_EQ(report.findBand(QStringLiteral("ppTitleBand3")), &legendTitle);
    EXPECT_EQ(report.findGroup(QStringLiteral("nothing")), nullptr);
}

TEST(Layout, ABlockTallerThanAPageSplitsButTheBlocksInsideItStayWhole)
{
    MemoryPipeline table({QStringLiteral("D")}, lines(130));
    MemoryPipeline legendData({QStringLiteral("D")}, lines(12));
    Report report(QStringLiteral("r"));
    report.addBand(Band::Kind::Detail, QStringLiteral("none"), 0).visible = false;
    Band& summary = report.addBand(Band::Kind::Summary, QStringLiteral("summary"), mm(20));
    summary.stretch = true;
    // The table and, in its own summary band, a legend below it.
    SubReport& tableSub = addLegend(summary, QStringLiteral("table"), 0, &table);
    // Turns the 1 mm closing band of the table into one that holds and grows with the legend, so
    // the legend is a block inside a block.
    Band& tableEnd = *tableSub.report().band(Band::Kind::Summary);
    tableEnd.height = mm(10);
    tableEnd.stretch = true;
    // With rows left uncut, page one takes 69 of them (6 + 276 = 282 of 284.3 mm) and page two the
    // other 61, 244 mm. The legend would then run from 247 to 302 mm, past the page's end.
    addLegend(tableEnd, QStringLiteral("legend"), mm(3), &legendData);

    const auto doc = produce(report);
    const auto rows = placements(*doc, QStringLiteral("tableText"));
    ASSERT_EQ(rows.size(), 130u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].text, QStringLiteral("item %1").arg(i));
    EXPECT_EQ(rows.front().page, 1);
    EXPECT_GE(rows.back().page, 2);
    // The legend, which straddles the end of a page where it stands, moves whole.
    const auto legendRows = placements(*doc, QStringLiteral("legendText"));
    ASSERT_EQ(legendRows.size(), 12u);
    const auto caption = placements(*doc, QStringLiteral("legendCaption"));
    ASSERT_EQ(caption.size(), 1u);
    for (const auto& row : legendRows) {
        EXPECT_EQ(row.page, caption[0].page);
        // Default portrait page: 297 mm less the bottom margin, with no footer to leave room for.
        EXPECT_LE(row.item->rect.bottom(), 297 - 6.35 + 1e-6);
    }
    // The legend went on whole, though the table around it was split.
    EXPECT_GT(caption[0].page, rows.back().page);
    // No page without a row or a legend line.
    for (int p = 1; p <= int(doc->pages.size()); ++p)
        EXPECT_FALSE(doc->pages[p - 1].items.empty()) << "page " << p;
}

TEST(Layout, PageCaptionFollowsThePageSetUp)
{
    ChamberReport r({{50, 50, 50, 50}}, 1);
    // The page number goes in at %1; the text replaces the default caption on all pages.
    r.report.page.pageCaption = QStringLiteral("Page %1 of the map");
    const auto doc = produce(r.report);
    ASSERT_GE(doc->pages.size(), 2u);
    for (int p = 1; p <= int(doc->pages.size()); ++p) {
        const Primitive* caption = doc->pages[p - 1].find(QStringLiteral("pageCaption"));
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text, QStringLiteral("Page %1 of the map").arg(p));
    }
}

namespace {

// A table that runs over pages, closed by a band holding its totals row, three
// legends one below the other and a signature anchored to its bottom.
struct TableWithLegends {
    static constexpr double kRow = 4.5;
    static constexpr double kTotals = 6;
    // Content ends above the page footer: 210 - 6.35 - 8.
    static constexpr double kLimit = 195.65;

    MemoryPipeline table;
    MemoryPipeline a{{QStringLiteral("D")}, lines(5)};
    MemoryPipeline b{{QStringLiteral("D")}, lines(12)};
    MemoryPipeline c{{QStringLiteral("D")}, lines(3)};
    Report report{QStringLiteral("r")};
    Band* totals = nullptr;

    explicit TableWithLegends(int rows) : table({QStringLiteral("D")}, lines(rows))
    {
        report.page.landscape = true;
        report.addBand(Band::Kind::PageHeader, QStringLiteral("header"), mm(20))
            .add<Label>(QStringLiteral("hdr"), Box{0, 0, mm(50), mm(5)}, QStringLiteral("Cabeçalho"));
        report.addBand(Band::Kind::PageFooter, QStringLiteral("footer"), mm(8))
            .add<Label>(QStringLiteral("ftr"), Box{0, mm(1), mm(50), mm(4)}, QStringLiteral("Rodapé"));
        report.addBand(Band::Kind::Detail, QStringLiteral("none"), 0).visible = false;
        Band& summary = report.addBand(Band::Kind::Summary, QStringLiteral("summary"), mm(5));
        summary.stretch = true;
        auto& sub = summary.add<SubReport>(QStringLiteral("table"), Box{0, 0, mm(284.3), mm(5)});
        sub.flow = true;
        Report& child = sub.report();
        // The space between header and footer is 169.3 mm, enough for 37 rows of 4.5, or for 36
        // with the totals row below.
        child.pipeline = &table;
        child.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(kRow))
            .add<DBText>(QStringLiteral("rowText"), Box{0, 0, mm(90), mm(kRow)}, &table, QStringLiteral("D"));
        // Design tops are 0 for the totals, 8, 16 and 24 for the legends and 36 for the signature.
        // With 5, 12 and 3 rows the legends grow to 27, 55 and 19 mm, so the band needs far more
        // than its 60.
        totals = &child.addBand(Band::Kind::Summary, QStringLiteral("totals"), mm(60));
        totals->stretch = true;
        totals->add<Shape>(QStringLiteral("totalsCell"), Box{0, 0, mm(150), mm(kTotals)});
        totals->add<Label>(QStringLiteral("totalsText"), Box{mm(2), mm(1), mm(30), mm(4)}, QStringLiteral("Total"));
        SubReport& first = addLegend(*totals, QStringLiteral("first"), mm(8), &a);
        SubReport& second = addLegend(*totals, QStringLiteral("second"), mm(16), &b);
        SubReport& third = addLegend(*totals, QStringLiteral("third"), mm(24), &c);
        // Each legend hangs on the one above, so if one moves to the next page those after it
        // follow from there.
        second.shiftRelativeTo = &first;
        third.shiftRelativeTo = &second;
        auto& signature = totals->add<Region>(QStringLiteral("signature"), Box{0, mm(36), mm(200), mm(14)});
        signature.anchorBottom = true;
        signature.add<Line>(QStringLiteral("signLine"), Box{mm(10), mm(44), mm(80), 0});
        signature.add<Label>(QStringLiteral("signCaption"), Box{mm(20), mm(45), mm(40), mm(4)},
                             QStringLiteral("Inspetor"));
    }
};

// Where a block of primitives stands: on one page, from top to bottom.
struct Extent {
    int page = 0;
    double top = 0;
    double bottom = 0;
};

// The extent of every primitive of these elements, which must share one page.
Extent extentOf(const Document& doc, const QStringList& elements)
{
    // Page 0 means nothing found yet, as pages count from 1. The extreme start values make the
    // first primitive set both ends; if none match, they are returned as they are.
    Extent e{0, 1e9, -1e9};
    for (const QString& name : elements) {
        for (const auto& p : placements(doc, name)) {
            // Reports a split but goes on, leaving the page of the last primitive in the result.
            EXPECT_TRUE(e.page == 0 || e.page == p.page) << name.toStdString() << " split over pages";
            e.page = p.page;
            e.top = std::min(e.top, p.top);
            e.bottom = std::max(e.bottom, p.item->rect.bottom());
        }
    }
    return e;
}

} // namespace

TEST(Layout, ABandThatCanBreakMovesOnBlockByBlockEachWholeOnTheFirstPageItFits)
{
    // The table ends at every height of its last page, so each block in turn
    // meets the page's end.
    for (const bool keepWithLastRow : {true, false}) {
        // 8 rows leave 133.3 mm, while the signature ends 135.919 mm into the grown band, so it is
        // the first block to move on. Towards 37 rows the legends and then the totals follow, and
        // with 38 the table itself runs over.
        for (int rows = 8; rows <= 38; ++rows) {
            SCOPED_TRACE(QStringLiteral("keep %1, rows %2").arg(keepWithLastRow).arg(rows).toStdString());
            TableWithLegends t(rows);
            t.totals->canBreak = true;
            t.totals->keepWithLastRow = keepWithLastRow;
            const auto doc = produce(t.report);
            const auto tableRows = placements(*doc, QStringLiteral("rowText"));
            ASSERT_EQ(int(tableRows.size()), rows);
            for (int i = 0; i < rows; ++i)
                ASSERT_EQ(tableRows[i].text, QStringLiteral("item %1").arg(i));
            for (const Page& page : doc->pages) {
                EXPECT_NE(page.find(QStringLiteral("hdr")), nullptr) << "blank page " << page.number;
                // The page footer is left out, since it stands below the limit by design.
                for (const Primitive& p : page.items)
                    if (p.element != QStringLiteral("ftr")) {
                        EXPECT_LE(p.rect.bottom(), TableWithLegends::kLimit + kTol) << p.element.toStdString();
                    }
            }

            // The totals row right below the last row, on its page whenever it fits there; else
            // (kept with it) the last row goes along to the next page.
            const auto& last = tableRows.back();
            const Extent totals = extentOf(*doc, {QStringLiteral("totalsCell"), QStringLiteral("totalsText")});
            // Worked out from the printed row and not from the row count, so it holds on whichever
            // page the table ends.
            const bool fitsBelowLast = last.item->rect.bottom() + TableWithLegends::kTotals <= TableWithLegends::kLimit + kTol;
            if (keepWithLastRow || fitsBelowLast) {
                // With the switch set, totals and last row share a page in all cases. For 37 rows
                // that takes the last row off a page it would have fitted.
                EXPECT_EQ(totals.page, last.page);
                EXPECT_NEAR(totals.top, last.item->rect.bottom(), kTol);
            } else {
                EXPECT_EQ(totals.page, last.page + 1);
            }
            if (keepWithLastRow && rows > 1) {
                // For 37 rows the row before ends at 188.35; 4.5 + 6 more reach 198.85, over the
                // limit of 195.65, so the move was needed.
                const auto& before = tableRows[rows - 2];
                if (before.page != last.page) {
                    // The last row moved with the totals only because both did not fit.
                    EXPECT_GT(before.item->rect.bottom() + TableWithLegends::kRow + TableWithLegends::kTotals,
                              TableWithLegends::kLimit);
                }
            }

            // Each legend whole, after the design gap when on the page of what precedes it, and on a
            // later page only when it did not fit there.
            struct Block {
                QString name;
                double gap;   // below what precedes it
                double lead;  // blank above its first primitive
            } blocks[] = {{QStringLiteral("first"), 2, 1}, {QStringLiteral("second"), 16 - 13.027, 1},
                          {QStringLiteral("third"), 24 - 21.027, 1}};
            Extent previous = totals;
            for (const Block& b : blocks) {
                SCOPED_TRACE(b.name.toStdString());
                // Caption and rows leave out the blank 1 mm above the caption and the closing band
                // of 1 mm, so both are added to get the full block.
                Extent e = extentOf(*doc, {b.name + QStringLiteral("Caption"), b.name + QStringLiteral("Text")});
                e.top -= b.lead;
                e.bottom += 1;  // closing band
                if (e.page == previous.page) {
                    EXPECT_NEAR(e.top, previous.bottom + b.gap, kTol);
                } else {
                    EXPECT_EQ(e.page, previous.page + 1);
                    // The block may move only if it would have passed the limit where it stood;
                    // this catches one sent on too early.
                    EXPECT_GT(previous.bottom + b.gap + (e.bottom - e.top), TableWithLegends::kLimit);
                }
                // The next block is measured against this one, also when it has just moved to a
                // new page.
                previous = e;
            }
            const Extent signature = extentOf(*doc, {QStringLiteral("signLine"), QStringLiteral("signCaption")});
            if (signature.page == previous.page) {
                // The line is the topmost primitive of the region, 44 - 29.027 = 14.973 mm below
                // the third legend.
                EXPECT_NEAR(signature.top, previous.bottom + 44 - 29.027, kTol);
            } else {
                EXPECT_EQ(signature.page, previous.page + 1);
                // What has to fit is the whole region, down to 50 mm in the design, not just the
                // line and caption printed in it.
                EXPECT_GT(previous.bottom + 50 - 29.027, TableWithLegends::kLimit);
            }
        }
    }
}

TEST(Layout, ABandThatCannotBreakMovesWholeTakingTheLastRowAlongWhenKeptWithIt)
{
    for (const bool keepWithLastRow : {false, true}) {
        SCOPED_TRACE(keepWithLastRow);
        // 30 rows take 135 of the 169.3 mm. The 34.3 left would hold the totals row, but not the
        // grown band, so without canBreak it goes to page two in one piece.
        TableWithLegends t(30);
        t.totals->keepWithLastRow = keepWithLastRow;
        const auto doc = produce(t.report);
        const auto rows = placements(*doc, QStringLiteral("rowText"));
        ASSERT_EQ(rows.size(), 30u);
        const Extent all = extentOf(*doc, {QStringLiteral("totalsCell"), QStringLiteral("firstText"),
                                           QStringLiteral("secondText"), QStringLiteral("thirdText"),
                                           QStringLiteral("signLine")});
        EXPECT_EQ(all.page, 2);
        // Only the last row is taken along; the one before it stays on page one.
        EXPECT_EQ(rows[28].page, 1);
        EXPECT_EQ(rows[29].page, keepWithLastRow ? 2 : 1);
        if (keepWithLastRow) {
            // The row opens page two at 26.35 and the band follows at its bottom, 30.85.
            EXPECT_NEAR(rows[29].top, 6.35 + 20, kTol) << "under the page header";
            EXPECT_NEAR(all.top, rows[29].item->rect.bottom(), kTol);
        }
    }
}

TEST(Layout, AListWithoutRecordsPrintsNoTitles)
{
    // The second chamber has no rows: without the switch its column titles
    // head an empty list.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        // The empty chamber sits in the middle, so the lists before and after it show that the
        // switch affects only the one without rows.
        ChamberReport r({{10}, {}, {5}}, 2);
        r.list->skipWhenEmpty = skip;
        const auto doc = produce(r.report);
        // The empty chamber still gets its page and its name in both cases; only the list on it is
        // skipped.
        ASSERT_EQ(doc->pages.size(), 3u);
        EXPECT_EQ(doc->pages[1].find(QStringLiteral("chName"))->text, QStringLiteral("Câmara 2"));
        EXPECT_EQ(doc->pages[1].all(QStringLiteral("colTitle")).size(), skip ? 0u : 1u);
        EXPECT_EQ(doc->pages[0].all(QStringLiteral("colTitle")).size(), 1u);
        EXPECT_EQ(doc->pages[2].all(QStringLiteral("colTitle")).size(), 1u);
    }
}
