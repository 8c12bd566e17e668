/*
 * Turns a banded report into pages of positioned primitives, in millimetres, handing over one page
 * per step. The walk over the records lays out a band on its own, then places it at the shared
 * vertical cursor m_y; a finished page suspends the whole chain of coroutines until nextPage
 * resumes the innermost one. Nested reports that flow over pages stack up as Levels in one
 * Producer, while block sub-reports and trial measurements run in a Producer of their own with
 * unlimited height. After an event has run, the pipelines are moved back to the positions the
 * Levels remember.
 */
#include "platform/report/Engine.h"

#include "platform/report/DataPipeline.h"
#include "platform/report/Format.h"
#include "platform/report/TextMetrics.h"

#include <QDateTime>

#include <coroutine>
#include <exception>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace r08::report {

namespace {

// Tolerance in millimetres for comparing summed heights: a band that exactly fills the column must
// not be pushed on by a rounding error.
constexpr double kEps = 1e-6;
// A quarter of the largest double, so that adding a tolerance or an offset to it still gives a
// finite number.
constexpr double kInfinite = std::numeric_limits<double>::max() / 4;

// A Length counts thousandths of a millimetre: 297000 becomes 297.0.
double toMm(Length l) { return l / 1000.0; }

// A step of the layout that may stop at the end of a page and be resumed.
class [[nodiscard]] Task {
public:
    struct promise_type {
        // The coroutine waiting for this one; null for a task started directly through its handle,
        // as the root and runToEnd do.
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // Nothing runs until the task is awaited or resumed, so creating the root task leaves the
        // document untouched until the first page is asked for.
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            // Handing back the waiting coroutine resumes it without nesting another call, so long
            // runs of short steps do not grow the stack. With nobody waiting, control returns to
            // the caller of resume().
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        // Stays suspended at the end so that done() and the stored error can still be read; the
        // frame is freed by the Task that owns it.
        Final final_suspend() noexcept { return {}; }
        void return_void() {}
        // Kept here and thrown again in await_resume, inside the awaiting coroutine. KeepOverflow
        // climbs from place up to runLevel this way.
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle h) : m_h(h) {}
    Task(Task&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Task& operator=(Task&&) = delete;
    // Destroying a suspended frame also destroys its locals, among them the Task it is awaiting,
    // so dropping the root of an unfinished production frees the whole chain.
    ~Task()
    {
        if (m_h)
            m_h.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_h.promise().continuation = awaiting;
        return m_h;
    }
    void await_resume() const
    {
        if (m_h.promise().error)
            std::rethrow_exception(m_h.promise().error);
    }

    Handle handle() const { return m_h; }

    // Runs a step that never stops at a page end (a block laid out apart).
    void runToEnd()
    {
        // Works for canvas producers because newPage returns at once there and the suspension in
        // finishPage is not reached.
        m_h.resume();
        if (!m_h.done())
            throw std::logic_error("layout step stopped outside of a page flow");
        await_resume();
    }

private:
    Handle m_h;
};

// What a band (or a block sub-report) lays out: primitives relative to its
// top-left corner, its height and the heights where it may be split.
struct Placed {
    std::vector<Primitive> items;
    double height = 0;
    std::vector<double> breaks;
    // Spans not to be cut: regions, texts and blocks.
    std::vector<std::pair<double, double>> whole;
};

// One report being walked: its pipeline position, open groups, columns.
struct Level {
    // headerDone is set only once the header has been placed. If placing the header itself moves
    // to a new page, startColumn therefore does not reprint it there a second time.
    struct GroupState {
        bool open = false;
        bool headerDone = false;
        QVariant value;
    };
    // State at the start of a kept-together group, taken before its header prints. The page and
    // column tell whether the group still stands where it began; the calc values are in the order
    // of Level::calcs. atTop means that moving the group is pointless: it began at the top of a
    // column, or it was measured as too tall for one.
    struct SavePoint {
        int page = 0;
        size_t items = 0;
        double y = 0;
        int pos = 0;
        int column = 0;
        std::vector<double> calcs;
        bool atTop = false;
    };

    Level(Report& r, Level* parent)
        : report(r), pipe(r.pipeline), parent(parent), columnFooter(r.band(Band::Kind::ColumnFooter)),
          groups(r.groups.size())
    {
    }

    Report& report;
    DataPipeline* pipe;
    Level* parent;
    Band* columnFooter;
    double x = 0;
    std::vector<double> columnLefts{0.0};
    double columnWidth = 0;
    bool across = false;

    int column = 0;
    double areaTop = 0;
    // Height below the column header, the reprinted group headers and the title. A cursor no lower
    // than this means that nothing else has been printed in the column.
    double contentTop = 0;
    // Per group: where its header would start at the top of this column, below
    // the column header and the reprinted headers of the groups around it.
    std::vector<double> freshTop;
    // Lowest point reached by the columns already left, so that what follows the report starts
    // below its longest column.
    double maxBottom = 0;
    double rowTop = 0;
    double rowHeight = 0;
    int pos = 0;
    std::vector<GroupState> groups;
    // These point into the report's own elements, so a level that measures the same report changes
    // the same values.
    std::vector<Calc*> calcs;
    // Index of the outermost kept-together group under way, or -1. Kept groups inside it move
    // along with it and save nothing of their own.
    int keepGroup = -1;
    SavePoint save;
    // When set, the walk stops at the end of this group (measuring one group).
    int stopGroup = -1;
    bool reprinting = false;
    // Stops a second footer in the same column: runLevel prints it before the summary, and a
    // summary that overflows would otherwise print it again on the way to the next page.
    bool columnFooterDone = false;

    // In an across level, column counts the cells of the current row, so full-width bands take the
    // first left edge; placeCell works out the cells' edges itself.
    double columnX() const { return x + columnLefts[across ? 0 : column]; }
    int columns() const { return int(columnLefts.size()); }
};

// Thrown by place when a kept-together group should move to a fresh column, and caught by the
// runLevel of the same level, which rolls the group back and resumes the walk.
struct KeepOverflow {
    Level* level;
};

// Descends into regions but not into sub-reports: the calcs of a child report are gathered and
// zeroed by the runLevel of that child.
void collectCalcs(const std::vector<std::unique_ptr<Element>>& elements, std::vector<Calc*>& out)
{
    for (const auto& e : elements) {
        if (e->kind() == Element::Kind::Calc)
            out.push_back(static_cast<Calc*>(e.get()));
        else if (e->kind() == Element::Kind::Region)
            collectCalcs(static_cast<Region*>(e.get())->elements, out);
    }
}

std::vector<Calc*> calcsOf(const Report& r)
{
    std::vector<Calc*> out;
    for (const auto& b : r.bands)
        collectCalcs(b->elements, out);
    for (const auto& g : r.groups) {
        collectCalcs(g->headerBand->elements, out);
        collectCalcs(g->footerBand->elements, out);
    }
    return out;
}

// Looks at visible elements directly in the band, not inside regions. Callers ask after
// beforePrint has run, so an event can still hide the sub-report and have the band laid out as an
// ordinary one.
SubReport* flowSubReport(const Band& b)
{
    for (const auto& e : b.elements)
        if (e->kind() == Element::Kind::SubReport && e->visible && static_cast<SubReport*>(e.get())->flow)
            return static_cast<SubReport*>(e.get());
    return nullptr;
}

// Works in one of two modes. The page producer writes into the Document and suspends after a page;
// a canvas producer collects a single block in m_canvasPage, starting at height 0, and records
// where the block may be cut. A canvas borrows the document, the metrics and the print time of its
// outer producer and copies the page number.
class Producer {
public:
    // A producer of pages.
    Producer(Report& report, Document& doc, TextMetrics& metrics)
        : m_doc(doc), m_metrics(metrics), m_main(&report),
          m_started(QDateTime::currentDateTime())
    {
    }

    // A producer of one block of unlimited height, inside another producer.
    explicit Producer(Producer& outer)
        : m_doc(outer.m_doc), m_metrics(outer.m_metrics), m_main(outer.m_main),
          m_started(outer.m_started), m_outer(&outer), m_canvas(true), m_pageNo(outer.m_pageNo)
    {
        m_bottom = kInfinite;
    }

    // The document is emptied and marked incomplete first, and complete is set after the last page
    // has been handed out. A production dropped half-way thus leaves complete false.
    Task run()
    {
        Report& r = *m_main;
        m_doc.name = r.page.documentName;
        m_doc.pageSize = QSizeF(toMm(r.page.pageWidth()), toMm(r.page.pageHeight()));
        m_doc.pages.clear();
        m_doc.complete = false;
        if (r.beforePrint)
            r.beforePrint(r);
        if (r.pipeline)
            r.pipeline->first();
        Level main(r, nullptr);
        main.x = toMm(r.page.marginLeft);
        main.columnWidth = toMm(r.page.printableWidth());
        // Needed before startPage, which lays out the page header against this level. The level
        // lives in this coroutine's frame and so outlasts the suspensions between pages.
        m_mainLevel = &main;
        startPage();
        co_await runLevel(main);
        co_await finishPage();
        m_doc.complete = true;
    }

    // Lays out a sub-report as one block.
    Placed block(SubReport& s, double width)
    {
        // The child starts at x 0 because layoutBand shifts the finished block to its place in the
        // band. The canvas gives its contents away below, so one canvas serves for one block.
        Level child(*s.child, nullptr);
        setColumns(child, s, 0);
        child.columnWidth = s.columnWidth > 0 ? toMm(s.columnWidth) : width;
        runLevel(child).runToEnd();
        Placed out;
        out.items = std::move(m_canvasPage.items);
        out.height = std::max(m_y, child.maxBottom);
        out.breaks = std::move(m_breaks);
        out.whole = std::move(m_whole);
        return out;
    }

private:
    // ---- pages and columns ------------------------------------------------

    Page& page() { return m_canvas ? m_canvasPage : m_doc.pages.back(); }

    void startPage()
    {
        Report& r = *m_main;
        m_doc.pages.emplace_back();
        // Raised before the header is laid out, so that a page number in the header shows the new
        // page.
        m_doc.pages.back().number = ++m_pageNo;
        m_y = toMm(r.page.marginTop);
        Band* header = r.band(Band::Kind::PageHeader);
        if (header && header->beforePrint) {
            header->beforePrint(*header);
            syncAll();
        }
        Band* footer = r.band(Band::Kind::PageFooter);
        // Room for the footer is taken off here, before any content. With a page of 297 mm, a
        // bottom margin of 10 and a visible footer of 15, content ends at 272, which is also where
        // finishPage puts the footer.
        m_bottom = toMm(r.page.pageHeight() - r.page.marginBottom - (footer && footer->visible ? footer->height : 0));
        if (header && header->visible)
            placeRaw(layoutBand(*header, *m_mainLevel, toMm(r.page.printableWidth())), toMm(r.page.marginLeft));
    }

    Task finishPage()
    {
        Report& r = *m_main;
        Band* footer = r.band(Band::Kind::PageFooter);
        if (footer) {
            if (footer->beforePrint) {
                footer->beforePrint(*footer);
                syncAll();
            }
            if (footer->visible) {
                // The footer has a fixed place at the foot of the page, however far down the
                // content went.
                m_y = toMm(r.page.pageHeight() - r.page.marginBottom - footer->height);
                placeRaw(layoutBand(*footer, *m_mainLevel, toMm(r.page.printableWidth())), toMm(r.page.marginLeft));
            }
        }
        m_doc.pages.back().items.shrink_to_fit();
        // Copied with each page, so that a page can be drawn as soon as it is handed out, before
        // the production ends.
        m_doc.fonts = m_metrics.fonts();
        co_await PageDone{this};
    }

    Task newPage()
    {
        if (m_canvas)
            co_return;
        // Innermost first: the footer of a nested report stands above that of the report around
        // it, each in the space limit() kept free.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
            printColumnFooter(**it);
        co_await finishPage();
        startPage();
        // Outermost first: a level's area starts where the headers of the levels around it left
        // the cursor.
        for (Level* l : m_stack) {
            l->areaTop = m_y;
            l->maxBottom = m_y;
            l->column = 0;
            l->rowHeight = 0;
            startColumn(*l);
        }
    }

    // Goes to the next column when the level fills downwards and has one left, otherwise to a new
    // page. An across level goes straight to a new page, its columns being cells of a row.
    Task newColumn(Level& l)
    {
        if (m_canvas)
            co_return;
        flushRow(l);
        if (!l.across && l.column + 1 < l.columns()) {
            printColumnFooter(l);
            l.maxBottom = std::max(l.maxBottom, m_y);
            ++l.column;
            startColumn(l);
        } else {
            co_await newPage();
        }
    }

    // Top of a column: the column header, then the headers of the groups that
    // continue here.
    void startColumn(Level& l)
    {
        // Back up to the top of the area, as a second column starts beside the first and not below
        // it.
        m_y = l.areaTop;
        l.contentTop = m_y;
        l.columnFooterDone = false;
        l.rowTop = m_y;
        l.rowHeight = 0;
        l.reprinting = true;
        if (Band* ch = l.report.band(Band::Kind::ColumnHeader); ch) {
            if (ch->beforePrint) {
                ch->beforePrint(*ch);
                syncAll();
            }
            if (ch->visible)
                placeRaw(layoutBand(*ch, l, l.columnWidth), l.columnX(), l.column);
        }
        // Records the cursor before each group's header. With the area at 20, a column header of 8
        // and a reprinted header of 6 for group 0, freshTop is 28 for group 0 and 34 for group 1:
        // a kept group 1 moved to a fresh column would start at 34.
        l.freshTop.assign(l.groups.size(), m_y);
        for (size_t k = 0; k < l.groups.size(); ++k) {
            l.freshTop[k] = m_y;
            const Group& g = *l.report.groups[k];
            if (l.groups[k].open && l.groups[k].headerDone && g.reprintHeader && g.headerBand->visible)
                placeRaw(layoutBand(*g.headerBand, l, l.columnWidth), l.columnX(), l.column);
        }
        l.reprinting = false;
        l.contentTop = m_y;
    }

    // Moving on from here would gain no space, so place and placeCell stay where they are when
    // this holds. That also keeps a band too tall for any column from skipping pages endlessly.
    bool atColumnTop(const Level& l) const { return m_y <= l.contentTop + kEps; }

    // Where content must end: above the page footer and above the column
    // footers of the reports under way.
    double limit() const
    {
        double bottom = m_bottom;
        // The footers of the outer reports count too: with the bottom at 272, an outer column
        // footer of 5 and a nested one of 4, content ends at 263.
        for (const Level* l : m_stack)
            if (l->columnFooter && l->columnFooter->visible)
                bottom -= toMm(l->columnFooter->height);
        return bottom;
    }

    // The column footer right below the column's content, in the space kept for it.
    void printColumnFooter(Level& l)
    {
        Band* cf = l.report.band(Band::Kind::ColumnFooter);
        if (!cf || l.columnFooterDone)
            return;
        l.columnFooterDone = true;
        flushRow(l);
        if (cf->beforePrint) {
            cf->beforePrint(*cf);
            syncAll();
        }
        if (cf->visible)
            placeRaw(layoutBand(*cf, l, l.columnWidth), l.columnX(), l.column);
    }

    // Closes a started row of an across level: the cursor drops below the tallest cell and the
    // cell count returns to 0. Without a started row it does nothing, so it can be called before
    // any full-width band. On a canvas the end of the row is a place to cut.
    void flushRow(Level& l)
    {
        if (l.across && l.column > 0) {
            m_y = l.rowTop + l.rowHeight;
            l.column = 0;
            l.rowHeight = 0;
            if (m_canvas)
                m_breaks.push_back(m_y);
        }
    }

    // To be called after an event has run, as it may have moved or re-opened the data. The order
    // matters where levels share a pipeline: while a group is measured, the outer producer moves
    // it to the record being printed, and the measuring level must then have the last word.
    void syncAll()
    {
        if (m_outer)
            m_outer->syncAll();
        for (Level* l : m_stack)
            if (l->pipe)
                l->pipe->moveTo(l->pos);
    }

    // ---- placing ------------------------------------------------------------

    // Copies laid-out primitives onto the page; those of the band being placed
    // learn their column here, as placing may have moved to another one.
    void emitItems(const std::vector<Primitive>& items, double dx, double dy, int column, double from = -kInfinite,
                   double to = kInfinite)
    {
        // The range from..to is the slice of the band to copy, in the band's own coordinates. dy
        // already has the slice's offset taken off, so the slice starts at the cursor.
        auto& out = page().items;
        const size_t first = out.size();
        for (const Primitive& p : items) {
            const double top = p.rect.top();
            const bool spans = p.rect.bottom() > to + kEps && top < to - kEps;
            // Rectangles and vertical lines can continue over a cut. Texts, images and horizontal
            // lines come out whole, in the slice where they start.
            const bool splittable = p.kind == Primitive::Kind::Rect
                || (p.kind == Primitive::Kind::Line && p.rect.width() == 0);
            if (top < from - kEps) {
                // Started on an earlier page: only a shape continues here.
                if (!splittable || p.rect.bottom() <= from + kEps)
                    continue;
                // Only the part inside the slice is kept. A shape from 50 to 250, in the slice 100
                // to 200 placed at 20, has a dy of -80 and comes out from 20 to 120.
                Primitive q = p;
                q.rect.setTop(from);
                if (q.rect.bottom() > to)
                    q.rect.setBottom(to);
                q.rect.translate(dx, dy);
                out.push_back(std::move(q));
                continue;
            }
            if (top >= to - kEps)
                continue;
            if (spans && splittable) {
                Primitive q = p;
                q.rect.setBottom(to);
                q.rect.translate(dx, dy);
                out.push_back(std::move(q));
                continue;
            }
            out.push_back(p);
            out.back().rect.translate(dx, dy);
        }
        // Primitives of a block sub-report got their column on the canvas and keep it; a negative
        // column marks those that have none yet.
        for (size_t i = first; i < out.size(); ++i)
            if (out[i].column < 0)
                out[i].column = column;
    }

    // Places without looking at the limit and without changing column. Used for page and column
    // headers and footers and for reprinted group headers, where a break in the middle would start
    // the same work over.
    void placeRaw(const Placed& p, double x, int column = 0)
    {
        emitItems(p.items, x, m_y, column);
        m_y += p.height;
    }

    // Puts a band at the cursor, moving to a fresh column first if it does not fit, and splitting
    // it if it does not fit there either. The band is taken by reference, so the caller must hold
    // it in its own frame until the awaited task ends.
    Task place(const Placed& p, Level& l)
    {
        if (!m_canvas && m_y + p.height > limit() + kEps) {
            if (!atColumnTop(l)) {
                // Taking a group back is possible only while it is still on the page and in the
                // column where it began, since an earlier page has already been handed out.
                if (l.keepGroup >= 0 && !l.save.atTop && !l.reprinting
                    && l.save.page == int(m_doc.pages.size()) && l.save.column == l.column) {
                    // A group that fits a fresh column moves there whole. One
                    // taller than that splits where it stands, unless nothing
                    // but its header stands here yet: then it starts afresh too.
                    // A fresh column holds the group below the headers that
                    // come back there, not below the header of a group now closed.
                    const double top = size_t(l.keepGroup) < l.freshTop.size() ? l.freshTop[size_t(l.keepGroup)]
                                                                               : l.contentTop;
                    // With the limit at 272 and a top of 34 there is room for 238: a group
                    // measured at 120 is moved, one of 300 stays and is split. At the group's
                    // first record it moves without being measured. atTop then keeps the later
                    // bands from measuring it again.
                    if (l.pos == l.save.pos || measureGroup(l) <= limit() - top + kEps)
                        throw KeepOverflow{&l};
                    // Taller than a whole column: split where it stands.
                    l.save.atTop = true;
                }
                co_await newColumn(l);
            }
            // Still too tall for the column it now starts in, so moving on again would not help.
            if (m_y + p.height > limit() + kEps) {
                co_await placeSplit(p, l);
                co_return;
            }
        }
        emitItems(p.items, l.columnX(), m_y, l.column);
        // A block remembers the bottom of each band as a place to cut, so bands of 10, 6 and 6
        // give breaks at 10, 16 and 22. The page that later receives the block can then split it
        // between its records.
        if (m_canvas) {
            for (double b : p.breaks)
                m_breaks.push_back(m_y + b);
            m_breaks.push_back(m_y + p.height);
            for (const auto& [a, b] : p.whole)
                m_whole.emplace_back(m_y + a, m_y + b);
        }
        m_y += p.height;
    }

    // A band taller than the space of a fresh column: cut at its break heights
    // where possible, else at the column's end; always moves on.
    Task placeSplit(const Placed& p, Level& l)
    {
        double offset = 0;
        while (true) {
            const double avail = limit() - m_y;
            // The last slice. It also goes out in one piece, past the limit, when the column
            // offers less than 1 mm, because a fresh column would be no larger and the loop would
            // not end.
            if (p.height - offset <= avail + kEps || avail < 1.0) {
                emitItems(p.items, l.columnX(), m_y - offset, l.column, offset);
                m_y += p.height - offset;
                co_return;
            }
            // The lowest break that still fits wins. For a band of 300 with 238 available and
            // breaks at 100, 200 and 280, the first slice ends at 200 and the remaining 100 go to
            // the next column.
            const double end = offset + avail;
            double cut = offset;
            for (double b : p.breaks)
                if (b > offset + kEps && b <= end + kEps)
                    cut = std::max(cut, b);
            if (cut <= offset + kEps)
                cut = end;
            // Not through a region, a text or a block: above it, unless it starts
            // the column or would not fit a fresh one anyway.
            const double fresh = limit() - l.contentTop;
            // Repeated because a raised cut may fall inside another span. It ends since the cut
            // rises with every move and stays below the offset where the slice starts.
            for (bool moved = true; moved;) {
                moved = false;
                for (const auto& [a, b] : p.whole)
                    if (a > offset + kEps && a < cut - kEps && b > cut + kEps && b - a <= fresh + kEps) {
                        cut = a;
                        moved = true;
                    }
            }
            emitItems(p.items, l.columnX(), m_y - offset, l.column, offset, cut);
            m_y += cut - offset;
            offset = cut;
            // Only blank space left: it ends here rather than on a page of its own.
            const bool more = std::any_of(p.items.begin(), p.items.end(),
                                          [&](const Primitive& q) { return q.rect.bottom() > cut + kEps; });
            if (!more)
                co_return;
            co_await newColumn(l);
        }
    }

    // Places one cell of an across row. The first cell alone is tested against the limit and may
    // move the row to a new page; the others are put beside it at rowTop. The cursor stays at the
    // top of the row until flushRow moves it below the tallest cell.
    Task placeCell(const Placed& p, Level& l)
    {
        if (l.column == 0) {
            if (!m_canvas && m_y + p.height > limit() + kEps && !atColumnTop(l))
                co_await newColumn(l);
            l.rowTop = m_y;
            l.rowHeight = 0;
        }
        emitItems(p.items, l.x + l.columnLefts[l.column], l.rowTop, l.column);
        l.rowHeight = std::max(l.rowHeight, p.height);
        if (++l.column >= l.columns())
            flushRow(l);
    }

    // ---- walking a report ----------------------------------------------------

    static void setColumns(Level& l, const SubReport& s, double x)
    {
        l.x = x;
        // Without column edges of its own the level keeps its single column at 0, and Fill::Across
        // then has no effect.
        if (!s.columnLefts.empty()) {
            l.columnLefts.clear();
            for (Length c : s.columnLefts)
                l.columnLefts.push_back(toMm(c));
        }
        l.columnWidth = toMm(s.columnWidth > 0 ? s.columnWidth : s.box.width);
        l.across = s.fill == SubReport::Fill::Across && l.columnLefts.size() > 1;
    }

    Task runLevel(Level& l)
    {
        Report& r = l.report;
        // Totals start from zero on each run, so a child report printed for several master records
        // does not carry its sums over.
        l.calcs = calcsOf(r);
        for (Calc* c : l.calcs)
            c->value = 0;
        Band* detail = r.band(Band::Kind::Detail);
        Band* columnHeader = r.band(Band::Kind::ColumnHeader);
        if (!m_canvas && l.parent) {
            // Do not leave a column header alone at the bottom of a page.
            const double need = (columnHeader && columnHeader->visible ? toMm(columnHeader->height) : 0)
                + (detail ? toMm(detail->height) : 0);
            if (m_y + need > limit() + kEps)
                co_await newPage();
        }
        // Pushed after the page change above, because newPage starts a column for the levels on
        // the stack and this level starts its own just below. From here on limit() also keeps room
        // for its column footer.
        m_stack.push_back(&l);
        l.areaTop = m_y;
        l.maxBottom = m_y;
        l.column = 0;
        startColumn(l);
        if (Band* title = r.band(Band::Kind::Title))
            co_await printBand(*title, l);
        // The title counts as part of the top of the column, so a group that asks for a new page
        // does not leave a page holding the title alone.
        l.contentTop = m_y;
        if (l.pipe)
            l.pipe->first();
        l.pos = 0;
        while (true) {
            // The flag carries the overflow out of the handler, since co_await is not allowed
            // inside a catch block. After the rollback the walk goes on from the saved record.
            bool overflowed = false;
            try {
                co_await walk(l, detail);
            } catch (const KeepOverflow& overflow) {
                if (overflow.level != &l)
                    throw;
                overflowed = true;
            }
            if (!overflowed)
                break;
            co_await rollback(l);
        }
        flushRow(l);
        printColumnFooter(l);
        // After the walk the data stands on its last record, as a data set
        // does: the summary and the last page footer read that one.
        if (l.pipe && l.pos > 0) {
            l.pos -= 1;
            l.pipe->moveTo(l.pos);
        }
        if (Band* summary = r.band(Band::Kind::Summary)) {
            if (summary->newPage && !atColumnTop(l) && !l.parent)
                co_await newPage();
            co_await printBand(*summary, l);
        }
        flushRow(l);
        // Whatever follows starts below the longest column: with columns ending at 250 and 90, the
        // cursor goes on from 250.
        m_y = std::max(m_y, l.maxBottom);
        m_stack.pop_back();
    }

    // Visits the records from l.pos on, closing and opening groups where their values change. It
    // keeps its state in the level, so it can be called again after a rollback and take up the
    // groups still open.
    Task walk(Level& l, Band* detail)
    {
        const auto& groups = l.report.groups;
        const int n = int(groups.size());
        // A report without a pipeline prints its detail exactly once: the first pass is not at the
        // end, the second is.
        bool once = !l.pipe;
        bool started = false;
        while (true) {
            if (l.pipe)
                l.pipe->moveTo(l.pos);
            const bool eof = l.pipe ? l.pipe->eof() : !once;
            // Outermost group that changes; n means none. With three groups and a new value in
            // group 1, groups 2 and 1 close, then 1 and 2 open, while 0 stays open. A group not
            // yet open counts as changed, which opens them all at the first record.
            int changed = n;
            for (int k = 0; k < n; ++k) {
                if (eof || !l.groups[k].open || groupValue(l, k) != l.groups[k].value) {
                    changed = k;
                    break;
                }
            }
            // Used when measuring one group. Without started the walk would stop at its first
            // record, where that group is not open yet and so counts as changed.
            if (l.stopGroup >= 0 && started && changed <= l.stopGroup) {
                for (int k = n - 1; k >= l.stopGroup; --k)
                    if (l.groups[k].open)
                        co_await closeGroup(l, k);
                co_return;
            }
            started = true;
            for (int k = n - 1; k >= changed; --k)
                if (l.groups[k].open)
                    co_await closeGroup(l, k);
            if (eof)
                co_return;
            for (int k = changed; k < n; ++k)
                co_await openGroup(l, k);
            if (detail)
                co_await printDetail(l, *detail);
            once = false;
            ++l.pos;
        }
    }

    QVariant groupValue(const Level& l, int k) const
    {
        const Group& g = *l.report.groups[k];
        DataPipeline* p = g.pipeline ? g.pipeline : l.pipe;
        // With no pipeline at all the value stays invalid and equal to itself, so the group does
        // not break between records.
        return p ? p->value(g.breakField) : QVariant();
    }

    Task openGroup(Level& l, int k)
    {
        Group& g = *l.report.groups[k];
        flushRow(l);
        if (g.newPage && !atColumnTop(l)) {
            co_await newPage();
            if (l.pipe)
                l.pipe->moveTo(l.pos);
        }
        // Comes after the page change, so that the footers of the page left behind still print the
        // old totals.
        for (Calc* c : l.calcs)
            if (c->resetGroup == &g)
                c->value = 0;
        auto& state = l.groups[k];
        state.open = true;
        state.headerDone = false;
        state.value = groupValue(l, k);
        // Saved before the header prints, so that a rollback takes the header back too, and after
        // the resets, so that the saved totals are those the group starts with. A canvas has no
        // page end and needs no save.
        if (g.keepTogether && l.keepGroup < 0 && !m_canvas) {
            l.keepGroup = k;
            l.save.page = int(m_doc.pages.size());
            l.save.items = page().items.size();
            l.save.y = m_y;
            l.save.pos = l.pos;
            l.save.column = l.column;
            l.save.atTop = atColumnTop(l);
            l.save.calcs.clear();
            for (Calc* c : l.calcs)
                l.save.calcs.push_back(c->value);
        }
        co_await printBand(*g.headerBand, l);
        state.headerDone = true;
    }

    Task closeGroup(Level& l, int k)
    {
        Group& g = *l.report.groups[k];
        flushRow(l);
        // The footer shows the values of the group's last record.
        const int pos = l.pos;
        if (l.pos > 0)
            l.pos -= 1;
        if (l.pipe)
            l.pipe->moveTo(l.pos);
        co_await printBand(*g.footerBand, l);
        l.pos = pos;
        if (l.pipe)
            l.pipe->moveTo(l.pos);
        l.groups[k].open = false;
        l.groups[k].headerDone = false;
        if (l.keepGroup == k)
            l.keepGroup = -1;
    }

    // Height of the kept-together group from its start to its footer, laid
    // out apart; the walk and the totals are left as they were.
    double measureGroup(Level& l)
    {
        // The measuring walk adds to the same Calc objects and moves the same pipeline. The values
        // are put back from this copy and the position by syncAll.
        std::vector<double> calcs;
        for (Calc* c : l.calcs)
            calcs.push_back(c->value);
        double height = 0;
        {
            // The events of the group's bands run during this walk and again when the group is
            // printed, so a handler can run more than once for a record.
            Producer canvas(*this);
            Level m(l.report, nullptr);
            m.pipe = l.pipe;
            m.columnWidth = l.columnWidth;
            m.calcs = l.calcs;
            m.groups = l.groups;
            // The kept group and those inside it start closed, so their headers are laid out and
            // their totals reset as in the real walk. The groups around them stay open and add no
            // height.
            for (size_t k = l.keepGroup; k < m.groups.size(); ++k)
                m.groups[k] = {};
            m.pos = l.save.pos;
            m.stopGroup = l.keepGroup;
            // On the stack so that syncAll knows the measuring position. walk is called directly,
            // without runLevel, so column headers, the title and the summary are left out of the
            // height.
            canvas.m_stack.push_back(&m);
            canvas.walk(m, l.report.band(Band::Kind::Detail)).runToEnd();
            height = canvas.m_y;
        }
        for (size_t i = 0; i < l.calcs.size(); ++i)
            l.calcs[i]->value = calcs[i];
        syncAll();
        return height;
    }

    // The kept-together group overflowed its column: take back what it laid
    // out and start it again at the top of the next column or page.
    Task rollback(Level& l)
    {
        auto& items = page().items;
        // Drops everything placed since the group began; the check in place made sure that this
        // page is still the one it began on.
        items.resize(std::min(items.size(), l.save.items));
        m_y = l.save.y;
        l.pos = l.save.pos;
        // The saved column must be back before newColumn moves on from it. In an across level it
        // is 0, as openGroup had closed the row, so a half-filled row now dropped is not flushed.
        l.column = l.save.column;
        for (size_t i = 0; i < l.calcs.size() && i < l.save.calcs.size(); ++i)
            l.calcs[i]->value = l.save.calcs[i];
        // Closed before newColumn, or startColumn would reprint a header that the walk is about to
        // print anew. The walk opens these groups again, now at the top of a column, so they are
        // not rolled back a second time.
        for (size_t k = l.keepGroup; k < l.groups.size(); ++k)
            l.groups[k] = {};
        l.keepGroup = -1;
        if (l.pipe)
            l.pipe->moveTo(l.pos);
        co_await newColumn(l);
    }

    Task printDetail(Level& l, Band& detail)
    {
        if (detail.beforePrint) {
            detail.beforePrint(detail);
            syncAll();
        }
        // Totals grow before the band is laid out, so a calc in the detail already includes the
        // current record. They also grow when the detail is hidden. A value that is not a number
        // adds 0.
        for (Calc* c : l.calcs) {
            if (c->op == Calc::Op::Count) {
                c->value += 1;
            } else {
                DataPipeline* p = c->pipeline ? c->pipeline : l.pipe;
                if (p)
                    c->value += p->value(c->field).toDouble();
            }
        }
        if (!detail.visible)
            co_return;
        if (flowSubReport(detail)) {
            co_await printFlowBand(detail, l);
            co_return;
        }
        const Placed p = layoutBand(detail, l, l.columnWidth);
        if (l.across)
            co_await placeCell(p, l);
        else
            co_await place(p, l);
    }

    Task printBand(Band& b, Level& l)
    {
        // Runs for a hidden band too, so that the event itself can decide whether the band prints.
        if (b.beforePrint) {
            b.beforePrint(b);
            syncAll();
        }
        if (!b.visible)
            co_return;
        if (flowSubReport(b)) {
            co_await printFlowBand(b, l);
            co_return;
        }
        const Placed p = layoutBand(b, l, l.columnWidth);
        co_await place(p, l);
    }

    // A band holding a sub-report that runs on over pages: what lies above the
    // sub-report prints first, then the child report flows, then the band's
    // space below the sub-report.
    Task printFlowBand(Band& b, Level& l)
    {
        SubReport& s = *flowSubReport(b);
        Placed prefix = layoutBand(b, l, l.columnWidth, &s);
        // The prefix holds the band's other elements at their own places; only its height is cut
        // to the top of the sub-report, so that the child starts there.
        prefix.height = toMm(s.box.top);
        prefix.breaks.clear();
        co_await place(prefix, l);
        Level child(*s.child, &l);
        // Worked out after the prefix is placed, as placing it may have moved to another column.
        setColumns(child, s, l.columnX() + toMm(s.box.left));
        co_await runLevel(child);
        // The design space under the sub-report: a band of 30 whose sub-report ends at 25 adds 5
        // mm.
        m_y += std::max(0.0, toMm(b.height - s.box.bottom()));
    }

    // ---- one band -------------------------------------------------------------

    struct Item {
        Element* e = nullptr;
        int parent = -1;       // index of the region item holding it
        bool visible = true;
        bool resolved = false;
        bool resolving = false;
        double left = 0, top = 0, width = 0, height = 0;
        QString text;
        int font = -1;
        double advance = 0;
        Placed sub;
    };

    QString textOf(const TextElement& t)
    {
        switch (t.kind()) {
        case Element::Kind::Label:
            return static_cast<const Label&>(t).caption;
        case Element::Kind::DBText: {
            const auto& d = static_cast<const DBText&>(t);
            return formatValue(d.pipeline ? d.pipeline->value(d.field) : QVariant(), t.displayFormat,
                               t.blankWhenZero);
        }
        case Element::Kind::Calc:
            return formatValue(QVariant(static_cast<const Calc&>(t).value), t.displayFormat, t.blankWhenZero);
        case Element::Kind::SystemValue: {
            const auto& s = static_cast<const SystemValue&>(t);
            // Date and time come from the moment the producer was created, so they agree on all
            // pages. The page number is the one current when the band is laid out.
            switch (s.value) {
            case SystemValue::Value::PrintDateTime:
                return t.displayFormat.isEmpty() ? m_started.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                                 : formatDateTime(m_started, t.displayFormat);
            case SystemValue::Value::PrintDate:
                return t.displayFormat.isEmpty() ? m_started.toString(QStringLiteral("dd/MM/yyyy"))
                                                 : formatDateTime(m_started, t.displayFormat);
            case SystemValue::Value::PrintTime:
                return t.displayFormat.isEmpty() ? m_started.toString(QStringLiteral("HH:mm:ss"))
                                                 : formatDateTime(m_started, t.displayFormat);
            case SystemValue::Value::PageNumber:
                return QString::number(m_pageNo);
            case SystemValue::Value::PageCaption:
                return QStringLiteral("Página %1").arg(m_pageNo);
            }
            return {};
        }
        default:
            return {};
        }
    }

    // Turns a band into primitives in several passes, each needing the one before: flatten the
    // elements, measure them, settle their tops, grow regions, move anchored elements, fix the
    // band height, emit. Nothing is put on the page here; the caller places the result. The
    // element given as skip is left out.
    Placed layoutBand(Band& band, Level& l, double width, const Element* skip = nullptr)
    {
        std::vector<Item> items;
        items.reserve(band.elements.size());
        std::unordered_map<const Element*, int> index;
        bool shifts = false;
        // A region enters the list before its contents. Visibility is inherited from it, and the
        // later pass that grows regions relies on this order.
        auto add = [&](Element* e, int parent, auto& self) -> void {
            if (e == skip)
                return;
            Item it;
            it.e = e;
            it.parent = parent;
            it.visible = e->visible && (parent < 0 || items[parent].visible);
            items.push_back(std::move(it));
            const int me = int(items.size()) - 1;
            shifts |= e->shiftRelativeTo != nullptr;
            if (e->kind() == Element::Kind::Region)
                for (const auto& c : static_cast<Region*>(e)->elements)
                    self(c.get(), me, self);
        };
        for (const auto& e : band.elements)
            add(e.get(), -1, add);
        if (shifts)
            for (int i = 0; i < int(items.size()); ++i)
                index[items[i].e] = i;

        // Natural sizes.
        for (Item& it : items) {
            Element& e = *it.e;
            it.left = toMm(e.box.left);
            it.width = toMm(e.box.width);
            it.height = toMm(e.box.height);
            if (!it.visible)
                continue;
            if (e.isText()) {
                auto& t = static_cast<TextElement&>(e);
                it.font = m_metrics.fontIndex(t.font);
                QString text = textOf(t);
                if (t.wrap != Wrap::None) {
                    const QStringList lines = m_metrics.wrap(it.font, text, it.width, t.wrap);
                    // Stretching makes a text taller than its design height but not shorter: two
                    // lines of 4 mm in a box of 5 give 8, one line leaves 5.
                    if (t.stretch)
                        it.height = std::max(it.height, lines.size() * m_metrics.lineHeight(it.font));
                    text = lines.join(u'\n');
                    if (lines.size() == 1)
                        it.advance = m_metrics.advance(it.font, text);
                } else if (t.autoSize || t.align != HAlign::Left) {
                    it.advance = m_metrics.advance(it.font, text);
                }
                if (t.autoSize) {
                    // Keeps the right edge in place: a box at 50 with a width of 40 and a text of
                    // 25 moves to 65.
                    if (t.align == HAlign::Right)
                        it.left = it.left + it.width - it.advance;
                    it.width = it.advance;
                }
                it.text = std::move(text);
            } else if (e.kind() == Element::Kind::SubReport) {
                auto& s = static_cast<SubReport&>(e);
                // A producer of its own gives the block its own cursor and stack; through the link
                // to this one, events inside it also restore the outer positions.
                Producer canvas(*this);
                it.sub = canvas.block(s, it.width);
                it.height = it.sub.height;
            }
        }

        // Vertical places: shifts relative to other elements, then regions.
        auto resolve = [&](int i, auto& self) -> void {
            Item& it = items[i];
            // The second test ends the recursion when elements are shifted relative to each other
            // in a circle.
            if (it.resolved || it.resolving)
                return;
            it.resolving = true;
            double top = toMm(it.e->box.top);
            if (Element* target = it.e->shiftRelativeTo; target && index.count(target)) {
                const int t = index[target];
                self(t, self);
                const Item& ti = items[t];
                // Keeps the designed gap below the target. If the target was designed from 5 to 9
                // and grew to a height of 12, an element designed at 10 moves to 5 + 12 + 1 = 18.
                // Under a hidden target it takes the target's top and so closes the space.
                top = ti.visible ? ti.top + ti.height + toMm(it.e->box.top - target->box.bottom()) : ti.top;
            } else if (it.parent >= 0) {
                self(it.parent, self);
                const Item& region = items[it.parent];
                // Contents move along with their region: one designed at 10 and now at 18 shifts
                // them by 8.
                top += region.top - toMm(region.e->box.top);
            }
            it.top = top;
            it.resolving = false;
            it.resolved = true;
        };
        for (int i = 0; i < int(items.size()); ++i)
            resolve(i, resolve);
        // Stretching regions hold their elements.
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            // Runs backwards so that an inner region has grown before the region around it is
            // measured.
            Item& it = items[i];
            if (it.parent >= 0 && it.visible && !it.e->followBandHeight) {
                Item& region = items[it.parent];
                if (static_cast<Region*>(region.e)->stretch)
                    region.height = std::max(region.height, it.top + it.height - region.top);
            }
        }

        // Growth of the content that is neither anchored nor following the band.
        double designBottom = 0, finalBottom = 0;
        auto anchored = [&](const Item& it) {
            return it.e->anchorBottom || (it.parent >= 0 && items[it.parent].e->anchorBottom);
        };
        for (const Item& it : items) {
            if (!it.visible || it.e->followBandHeight || anchored(it))
                continue;
            designBottom = std::max(designBottom, toMm(it.e->box.bottom()));
            finalBottom = std::max(finalBottom, it.top + it.height);
        }
        // With the lowest design bottom at 12 and the final one at 20, anchored elements move down
        // by 8 and a stretching band grows by 8. Content that became shorter moves nothing up.
        const double growth = std::max(0.0, finalBottom - designBottom);
        double height = toMm(band.height);
        double contentBottom = 0;
        for (Item& it : items) {
            if (!it.visible)
                continue;
            if (anchored(it))
                it.top += growth;
            if (!it.e->followBandHeight)
                contentBottom = std::max(contentBottom, it.top + it.height);
        }
        // A band that does not stretch keeps its design height even if its content reaches further
        // down.
        if (band.stretch)
            height = std::max(height + growth, contentBottom);

        Placed out;
        out.height = height;
        const int record = l.pipe ? l.pos : -1;
        // Left open because place may still move the band to another column; emitItems fills it
        // in.
        const int column = -1;
        for (Item& it : items) {
            if (!it.visible)
                continue;
            Element& e = *it.e;
            // Reaches from its top to the bottom of the band, which is known only now that the
            // band height is settled.
            if (e.followBandHeight)
                it.height = std::max(0.0, height - it.top);
            if (e.kind() == Element::Kind::Region || e.isText())
                out.whole.emplace_back(it.top, it.top + it.height);
            Primitive p;
            p.rect = QRectF(it.left, it.top, it.width, it.height);
            p.element = e.name;
            p.record = record;
            p.column = column;
            switch (e.kind()) {
            case Element::Kind::Label:
            case Element::Kind::DBText:
            case Element::Kind::SystemValue:
            case Element::Kind::Calc: {
                const auto& t = static_cast<const TextElement&>(e);
                if (it.text.isEmpty())
                    continue;
                p.kind = Primitive::Kind::Text;
                p.text = it.text;
                p.font = it.font;
                p.color = t.color;
                p.align = t.align;
                p.advance = it.advance;
                break;
            }
            case Element::Kind::Shape: {
                const auto& s = static_cast<const Shape&>(e);
                p.kind = Primitive::Kind::Rect;
                p.fill = s.fill;
                p.pen = s.outline;
                // Points to millimetres: 1 pt is 25.4 / 72, about 0.353 mm.
                p.penWidth = s.outlineWidthPt * 25.4 / 72.0;
                break;
            }
            case Element::Kind::Region: {
                const auto& r = static_cast<const Region&>(e);
                if (!r.fill.isValid() && !r.outline.isValid())
                    continue;
                p.kind = Primitive::Kind::Rect;
                p.fill = r.fill;
                p.pen = r.outline;
                p.penWidth = 0.25 * 25.4 / 72.0;
                break;
            }
            case Element::Kind::Line: {
                const auto& ln = static_cast<const Line&>(e);
                p.kind = Primitive::Kind::Line;
                p.color = ln.color;
                p.penWidth = ln.widthPt * 25.4 / 72.0;
                // A line becomes a rectangle without width or height on one side of its box. The
                // zero width of a vertical line is what emitItems looks for when it cuts a band.
                const QRectF r = p.rect;
                switch (ln.position) {
                case Line::Position::Top: p.rect = QRectF(r.left(), r.top(), r.width(), 0); break;
                case Line::Position::Bottom: p.rect = QRectF(r.left(), r.bottom(), r.width(), 0); break;
                case Line::Position::Left: p.rect = QRectF(r.left(), r.top(), 0, r.height()); break;
                case Line::Position::Right: p.rect = QRectF(r.right(), r.top(), 0, r.height()); break;
                }
                break;
            }
            case Element::Kind::Image: {
                const auto& im = static_cast<const Image&>(e);
                if (im.image.isNull())
                    continue;
                p.kind = Primitive::Kind::Image;
                p.image = im.image;
                p.rect = imageRect(im, p.rect);
                break;
            }
            case Element::Kind::SubReport: {
                // The block's primitives keep the element name, record and column of the child
                // report. The sub-report itself draws nothing, but its breaks and spans are passed
                // on so that the band can be cut inside the block.
                for (const Primitive& q : it.sub.items) {
                    out.items.push_back(q);
                    out.items.back().rect.translate(it.left, it.top);
                }
                out.whole.emplace_back(it.top, it.top + it.height);
                for (double b : it.sub.breaks)
                    out.breaks.push_back(it.top + b);
                for (const auto& [a, b] : it.sub.whole)
                    out.whole.emplace_back(it.top + a, it.top + b);
                continue;
            }
            }
            out.items.push_back(std::move(p));
        }
        return out;
    }

    static QRectF imageRect(const Image& im, const QRectF& box)
    {
        // Natural size at 96 pixels per inch: 192 pixels are 50.8 mm. Without stretch the image
        // keeps this size even if it is larger than the box.
        QSizeF size(im.image.width() * 25.4 / 96.0, im.image.height() * 25.4 / 96.0);
        if (im.stretch) {
            if (!im.keepAspect)
                return box;
            size.scale(box.size(), Qt::KeepAspectRatio);
        }
        QRectF r(box.topLeft(), size);
        if (im.center)
            r.moveCenter(box.center());
        return r;
    }

    // Ends a step of the production: the page just finished is complete.
    struct PageDone {
        Producer* producer;
        bool await_ready() const noexcept { return false; }
        // Remembers the innermost coroutine and returns control to nextPage. The coroutines above
        // it wait through their continuations, so resuming this one handle continues the whole
        // chain.
        void await_suspend(std::coroutine_handle<> h) noexcept { producer->m_suspended = h; }
        void await_resume() const noexcept {}
    };

public:
    std::coroutine_handle<> m_suspended;

private:
    Document& m_doc;
    TextMetrics& m_metrics;
    Report* m_main;
    QDateTime m_started;
    Producer* m_outer = nullptr;
    bool m_canvas = false;
    int m_pageNo = 0;
    // The shared cursor: the next band of any level under way starts here, measured from the top
    // of the page or of the block.
    double m_y = 0;
    double m_bottom = 0;
    Level* m_mainLevel = nullptr;
    Page m_canvasPage;
    // Filled on a canvas only, and handed over by block.
    std::vector<double> m_breaks;
    std::vector<std::pair<double, double>> m_whole;
    // Reports under way in this producer, outermost first. The first is the main report, or on a
    // canvas the block or the measured group.
    std::vector<Level*> m_stack;
};

} // namespace

struct Production::Private {
    Private(Report& report, Document& document) : producer(report, document, metrics), root(producer.run()) {}
    // The order of these members matters: the coroutine uses the producer, and the producer refers
    // to the metrics, so root must be built last and destroyed first.
    TextMetrics metrics;
    Producer producer;
    Task root;
};

Production::Production(Report& report, Document& document) : d(std::make_unique<Private>(report, document)) {}

Production::~Production() = default;

bool Production::finished() const { return d->root.handle().done(); }

// Runs the layout up to the end of the next page. The last page is also reported with true, and
// one more call then runs the rest and returns false: three pages give true three times.
bool Production::nextPage()
{
    if (finished())
        return false;
    // Empty on the first call, which starts the root coroutine; afterwards it is the place where
    // the last page ended.
    std::coroutine_handle<> resume = d->producer.m_suspended ? d->producer.m_suspended : d->root.handle();
    d->producer.m_suspended = {};
    resume.resume();
    if (d->root.handle().done()) {
        d->root.await_resume();  // a failure of the report's events surfaces here
        return false;
    }
    return true;
}

bool produce(Report& report, Document& document, const Progress& progress)
{
    Production production(report, document);
    int pages = 0;
    while (production.nextPage()) {
        ++pages;
        // Stopping here destroys the suspended production; the pages made so far stay in the
        // document and complete stays false.
        if (progress && !progress(document, pages))
            return false;
    }
    return document.complete;
}

// The document is returned even if progress stopped the production, so callers should look at
// complete.
std::unique_ptr<Document> produce(Report& report, const Progress& progress)
{
    auto doc = std::make_unique<Document>();
    produce(report, *doc, progress);
    return doc;
}

} // namespace r08::report
