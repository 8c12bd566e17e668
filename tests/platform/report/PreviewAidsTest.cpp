#include "ReportFixtures.h"

#include "platform/report/Renderer.h"

#include "platform/report/OutlineView.h"
#include "platform/report/PageViewer.h"
#include "platform/report/TextSearch.h"
#include "platform/report/ThumbnailView.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace r08::platform::report;
using namespace r08::testing;

namespace {

struct Outlined : ChamberReport {
    Outlined(const std::vector<std::vector<int>>& lots, int columns) : ChamberReport(lots, columns)
    {
        chamberGroup->outline = QStringLiteral("%1");
        chamberGroup->outlineField = QStringLiteral("NAME");
        lotGroup->outline = QStringLiteral("Lote %1");
    }
};

struct MarkAt {
    int page;
    int column;
    double top;
    QString text;
    int level;
};

std::vector<MarkAt> marks(const Document& doc)
{
    std::vector<MarkAt> out;
    for (int p = 0; p < int(doc.pages.size()); ++p)
        for (const Primitive& item : doc.pages[p].items)
            if (item.kind == Primitive::Kind::Mark)
                out.push_back({p + 1, item.column, item.rect.top(), item.text, item.level});
    return out;
}

void wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// A group's mark stands where the group starts: once, not on the pages its
// header is printed again, and moved along when a kept-together lot moves to
// the next column or page.
TEST(OutlineMarks, StandWhereEachGroupStartsOnceAndNestByReport)
{
    for (int columns : {1, 2}) {
        Outlined r({{12, 30}, {60, 70, 40}, {5}}, columns);
        const auto doc = produce(r.report);
        const auto all = marks(*doc);
        std::vector<MarkAt> chambers, lots;
        for (const MarkAt& m : all)
            (m.level == 0 ? chambers : lots).push_back(m);
        ASSERT_EQ(chambers.size(), 3u) << columns;
        ASSERT_EQ(lots.size(), 6u) << columns;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(chambers[c].text, QStringLiteral("Câmara %1").arg(c + 1));
            const auto names = placements(*doc, QStringLiteral("chName"));
            // The chamber's first header, not a reprinted one.
            const auto first = std::find_if(names.begin(), names.end(), [&](const Placement& p) {
                return p.text == chambers[c].text;
            });
            ASSERT_NE(first, names.end());
            EXPECT_EQ(chambers[c].page, first->page);
        }
        // Each lot mark is on the page and in the column of the lot's first row.
        const auto rows = placements(*doc, QStringLiteral("lot"));
        for (const MarkAt& lot : lots) {
            const auto firstRow = std::find_if(rows.begin(), rows.end(), [&](const Placement& p) {
                return QStringLiteral("Lote %1").arg(p.text) == lot.text;
            });
            ASSERT_NE(firstRow, rows.end()) << lot.text.toStdString();
            EXPECT_EQ(lot.page, firstRow->page) << lot.text.toStdString();
            EXPECT_EQ(lot.column, firstRow->column) << lot.text.toStdString();
            EXPECT_LE(lot.top, firstRow->top + 1e-6);
        }
        // Marks draw nothing.
        EXPECT_EQ(pageImage(*doc, 0, 1.0), [&] {
            Document bare = *doc;
            for (Page& page : bare.pages)
                std::erase_if(page.items, [](const Primitive& p) { return p.kind == Primitive::Kind::Mark; });
            return pageImage(bare, 0, 1.0);
        }());
    }
}

TEST(OutlineView, NestsLotsUnderTheirChamberAndListsEveryPageAsPagesCome)
{
    Outlined r({{12, 30}, {60, 70, 40}}, 2);
    const auto doc = produce(r.report);
    const int pages = int(doc->pages.size());
    OutlineView tree;
    // As a production hands them over: a few pages at a time.
    for (int count = 1; count <= pages; count += 2)
        tree.addPages(*doc, count);
    tree.addPages(*doc, pages);
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    const QTreeWidgetItem* second = tree.topLevelItem(1);
    EXPECT_EQ(second->text(0), QStringLiteral("Câmara 2"));
    ASSERT_EQ(second->childCount(), 3);
    EXPECT_EQ(second->child(0)->text(0), QStringLiteral("Lote 200"));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    const QTreeWidgetItem* pageNodes = tree.topLevelItem(2);
    EXPECT_EQ(pageNodes->text(0), QStringLiteral("Páginas"));
    ASSERT_EQ(pageNodes->childCount(), pages);
    EXPECT_EQ(OutlineView::pageOf(pageNodes->child(pages - 1)), pages);

    // Choosing a node names its page and place.
    QSignalSpy chosen(&tree, &OutlineView::placeChosen);
    emit tree.itemActivated(second->child(2), 0);
    ASSERT_EQ(chosen.size(), 1);
    const auto markOfLot = [&] {
        for (const MarkAt& m : marks(*doc))
            if (m.text == QStringLiteral("Lote 202"))
                return m;
        return MarkAt{};
    }();
    EXPECT_EQ(chosen[0][0].toInt(), markOfLot.page);
    EXPECT_DOUBLE_EQ(chosen[0][1].toRectF().top(), markOfLot.top);
}

TEST(TextSearch, FindsWithoutCaseOrAccentsPageByPageAndPlacesTheHit)
{
    Outlined r({{12, 30}, {60, 70, 40}}, 2);
    r.report.band(Band::Kind::PageHeader)
        ->add<Label>(QStringLiteral("right"), Box{mm(100), mm(8), mm(60), mm(5)}, QStringLiteral("Lote ÚNICO 77"))
        .align = HAlign::Right;
    const auto doc = produce(r.report);
    const int pages = int(doc->pages.size());

    TextSearch whole;
    whole.setQuery(QStringLiteral("  camara 2 "));
    whole.scan(*doc);
    // "Câmara 2" on each page of chamber 2 (reprinted headers too).
    const auto chamber2 = placements(*doc, QStringLiteral("chName"));
    const auto expected = std::count_if(chamber2.begin(), chamber2.end(),
                                        [](const Placement& p) { return p.text == QStringLiteral("Câmara 2"); });
    ASSERT_GT(expected, 1);
    EXPECT_EQ(qsizetype(whole.hits().size()), expected);

    // Pages as they come find the same, in page order.
    TextSearch coming;
    coming.setQuery(QStringLiteral("CÂMARA 2"));
    Document growing = *doc;
    growing.pages.resize(1);
    coming.scan(growing);
    for (int p = 1; p < pages; ++p) {
        growing.pages.push_back(doc->pages[size_t(p)]);
        coming.scan(growing);
    }
    ASSERT_EQ(coming.hits().size(), whole.hits().size());
    for (size_t i = 0; i < coming.hits().size(); ++i) {
        EXPECT_EQ(coming.hits()[i].page, whole.hits()[i].page);
        EXPECT_EQ(coming.hits()[i].item, whole.hits()[i].item);
    }
    EXPECT_EQ(whole.firstFrom(pages - 1), int(whole.hits().size()) - 1);

    // The hit's place: within its text, as wide as the text found.
    TextSearch unique;
    unique.setQuery(QStringLiteral("unico"));
    unique.scan(*doc);
    ASSERT_EQ(unique.hits().size(), size_t(pages));
    const SearchHit& hit = unique.hits()[0];
    const Primitive& text = doc->pages[0].items[size_t(hit.item)];
    const QRectF place = unique.hitRect(*doc, hit);
    EXPECT_GT(place.left(), text.rect.right() - text.advance);
    EXPECT_LT(place.right(), text.rect.right());
    EXPECT_NEAR(place.width(), text.advance * 5 / 13, text.advance * 0.15);
    EXPECT_GE(place.top(), text.rect.top() - 1e-9);
    EXPECT_EQ(unique.highlights(*doc, 0).size(), 1);
}

// The wheel goes on from page to page; with Ctrl it zooms in the steps of
// the zoom list.
TEST(PageViewer, WheelScrollsAcrossPagesAndZoomsWithCtrl)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50}}, 1);
    PageViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    viewer.setReport(&r.report);
    ASSERT_TRUE(viewer.produce());
    ASSERT_GE(viewer.pageCount(), 3);
    QSignalSpy pages(&viewer, &PageViewer::pageChanged);
    for (int i = 0; i < 200 && viewer.absolutePageNo() < 3; ++i)
        wheel(viewer.viewport(), -120);
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last().at(0).toInt(), 3);
    for (int i = 0; i < 200 && viewer.absolutePageNo() > 1; ++i)
        wheel(viewer.viewport(), 120);
    EXPECT_EQ(viewer.absolutePageNo(), 1);

    viewer.setZoomPercentage(50);
    viewer.setZoomMode(PageViewer::Percentage);
    QSignalSpy zoomed(&viewer, &PageViewer::zoomChanged);
    wheel(viewer.viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(viewer.zoomPercentage(), 75);
    wheel(viewer.viewport(), 240, Qt::ControlModifier);
    EXPECT_EQ(viewer.zoomPercentage(), 150);
    wheel(viewer.viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(viewer.zoomPercentage(), 150) << "150 % is the largest step";
    wheel(viewer.viewport(), -120, Qt::ControlModifier);
    EXPECT_EQ(viewer.zoomPercentage(), 100);
    EXPECT_EQ(zoomed.size(), 3);
    // From page width, Ctrl+wheel takes the next step from the zoom shown.
    viewer.setZoomMode(PageViewer::PageWidth);
    const double shown = viewer.scale() / (viewer.logicalDpiX() / 25.4) * 100;
    wheel(viewer.viewport(), -120, Qt::ControlModifier);
    EXPECT_EQ(viewer.zoomMode(), PageViewer::Percentage);
    EXPECT_LT(viewer.zoomPercentage(), shown);

    // A place shown makes its page the current one, and stands in the view.
    viewer.showPlace(2, QRectF(100, 150, 20, 4));
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    const QRect page = viewer.pageRect(1);
    const double s = viewer.scale();
    EXPECT_TRUE(viewer.viewport()->rect().contains(QPoint(page.left() + int(110 * s), page.top() + int(152 * s))));
}

// Thumbnails are drawn only for the rows in view, between other events.
TEST(ThumbnailView, DrawsOnlyWhatComesIntoView)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50, 50, 50, 50, 50}}, 1);
    const auto doc = std::shared_ptr<Document>(produce(r.report));
    ASSERT_GE(doc->pages.size(), 10u);
    ThumbnailView view;
    view.resize(170, 300);
    view.show();
    view.setDocument(doc);
    view.setPageCount(int(doc->pages.size()));
    EXPECT_EQ(view.drawnCount(), 0) << "nothing drawn before the event loop turns";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.drawnCount() >= 1; }, 10000));
    QCoreApplication::processEvents();
    const int drawn = view.drawnCount();
    EXPECT_LT(drawn, int(doc->pages.size()));
    view.setCurrentPage(int(doc->pages.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.drawnCount() > drawn; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_LT(view.drawnCount(), int(doc->pages.size())) << "the pages scrolled over are not drawn";
}

// Whole words: a hit is bounded by the text's edge or by anything but a letter
// or digit; a refused hit does not hide the next one inside it.
TEST(TextSearch, WholeWordsAreBoundedByAnythingButALetterOrDigit)
{
    Document doc;
    doc.pages.resize(1);
    const auto text = [&](const char* t) {
        Primitive p;
        p.text = QString::fromUtf8(t);
        doc.pages[0].items.push_back(p);
    };
    text("31");            // alone
    text("931 31x 311");   // inside numbers and glued to a letter: none
    text("111 11");        // the second token only
    text("Lote 31-2");     // bounded by a dash
    text("(31)\n31");      // brackets, and a line of its own
    text("çã31 31é 31.");  // accented letters are letters; a full stop bounds
    struct {
        const char* query;
        bool whole;
        int hits;
    } cases[] = {
        {"31", true, 5}, {"31", false, 10}, {"11", true, 1}, {"11", false, 3}, {"lote 31", true, 1},
    };
    for (const auto& c : cases) {
        TextSearch search;
        search.setWholeWords(c.whole);
        search.setQuery(QString::fromUtf8(c.query));
        search.scan(doc);
        EXPECT_EQ(int(search.hits().size()), c.hits) << c.query << (c.whole ? " whole" : "");
    }
    EXPECT_TRUE(TextSearch::suggestsWholeWords(QStringLiteral(" 0105 ")));
    EXPECT_FALSE(TextSearch::suggestsWholeWords(QStringLiteral("31a")));
    EXPECT_FALSE(TextSearch::suggestsWholeWords(QStringLiteral("  ")));
}
