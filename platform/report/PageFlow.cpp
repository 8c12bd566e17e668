// Page and column flow: starting and finishing pages, moving to the next
// column, column headers and footers, and placing laid-out bands on the page,
// split where they do not fit.
#include "platform/report/Producer_p.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace r08::platform::report::engine {

void Producer::startPage()
{
    Report& r = *m_main;
    m_doc.pages.emplace_back();
    m_doc.pages.back().number = ++m_pageNo;
    m_y = toMm(r.page.marginTop);
    Band* header = r.band(Band::Kind::PageHeader);
    if (header && header->beforePrint) {
        header->beforePrint(*header);
        syncAll();
    }
    Band* footer = r.band(Band::Kind::PageFooter);
    m_bottom = toMm(r.page.pageHeight() - r.page.marginBottom - (footer && footer->visible ? footer->height : 0));
    if (header && header->visible)
        placeRaw(layoutBand(*header, *m_mainLevel, toMm(r.page.printableWidth())), toMm(r.page.marginLeft));
}

Task Producer::finishPage()
{
    Report& r = *m_main;
    Band* footer = r.band(Band::Kind::PageFooter);
    if (footer) {
        if (footer->beforePrint) {
            footer->beforePrint(*footer);
            syncAll();
        }
        if (footer->visible) {
            m_y = toMm(r.page.pageHeight() - r.page.marginBottom - footer->height);
            placeRaw(layoutBand(*footer, *m_mainLevel, toMm(r.page.printableWidth())), toMm(r.page.marginLeft));
        }
    }
    m_doc.pages.back().items.shrink_to_fit();
    m_doc.fonts = m_metrics.fonts();
    co_await PageDone{suspended};
}

Task Producer::newPage()
{
    if (m_canvas)
        co_return;
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        printColumnFooter(**it);
    co_await finishPage();
    startPage();
    for (Level* l : m_stack) {
        l->areaTop = m_y;
        l->maxBottom = m_y;
        l->column = 0;
        l->rowHeight = 0;
        startColumn(*l);
    }
}

Task Producer::newColumn(Level& l)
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
void Producer::startColumn(Level& l)
{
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

// Where content must end: above the page footer and above the column
// footers of the reports under way.
double Producer::limit() const
{
    double bottom = m_bottom;
    for (const Level* l : m_stack)
        if (l->columnFooter && l->columnFooter->visible)
            bottom -= toMm(l->columnFooter->height);
    return bottom;
}

// The column footer right below the column's content, in the space kept for it.
void Producer::printColumnFooter(Level& l)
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

void Producer::flushRow(Level& l)
{
    if (l.across && l.column > 0) {
        m_y = l.rowTop + l.rowHeight;
        l.column = 0;
        l.rowHeight = 0;
        if (m_canvas)
            m_breaks.push_back(m_y);
    }
}

void Producer::syncAll()
{
    if (m_outer)
        m_outer->syncAll();
    for (Level* l : m_stack)
        if (l->pipe)
            l->pipe->moveTo(l->pos);
}

// Copies laid-out primitives onto the page; those of the band being placed
// learn their column here, as placing may have moved to another one.
void Producer::emitItems(const std::vector<Primitive>& items, double dx, double dy, int column, double from,
                         double to)
{
    auto& out = page().items;
    const size_t first = out.size();
    for (const Primitive& p : items) {
        const double top = p.rect.top();
        const bool spans = p.rect.bottom() > to + kEps && top < to - kEps;
        const bool splittable = p.kind == Primitive::Kind::Rect
            || (p.kind == Primitive::Kind::Line && p.rect.width() == 0);
        if (top < from - kEps) {
            // Started on an earlier page: only a shape continues here.
            if (!splittable || p.rect.bottom() <= from + kEps)
                continue;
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
    for (size_t i = first; i < out.size(); ++i)
        if (out[i].column < 0)
            out[i].column = column;
}

void Producer::placeRaw(const Placed& p, double x, int column)
{
    emitItems(p.items, x, m_y, column);
    m_y += p.height;
}

Task Producer::place(const Placed& p, Level& l)
{
    m_placed = PlacedAt{};
    if (!m_canvas && m_y + p.height > limit() + kEps) {
        if (!atColumnTop(l)) {
            checkKeptGroup(l);
            if (p.canBreak) {
                co_await placeSplit(p, l);
                co_return;
            }
            co_await nextColumn(l, p.keepWithLastRow);
        }
        if (m_y + p.height > limit() + kEps) {
            co_await placeSplit(p, l);
            co_return;
        }
    }
    if (!m_canvas)
        m_placed = PlacedAt{int(m_doc.pages.size()) - 1, l.column, page().items.size(), 0, m_y, m_y + p.height};
    emitItems(p.items, l.columnX(), m_y, l.column);
    m_placed.itemsEnd = page().items.size();
    if (m_canvas) {
        for (double b : p.breaks)
            m_breaks.push_back(m_y + b);
        m_breaks.push_back(m_y + p.height);
        for (const auto& [a, b] : p.whole)
            m_whole.emplace_back(m_y + a, m_y + b);
    }
    m_y += p.height;
}

namespace {

// Where to cut a band in (offset, end]: at its last break there, else at
// `end`; then moved up above every span to be kept whole that a fresh column
// (`fresh` high) holds. `offset` when nothing of what is left fits.
double cutHeight(const Placed& p, double offset, double end, double fresh)
{
    double cut = offset;
    for (double b : p.breaks)
        if (b > offset + kEps && b <= end + kEps)
            cut = std::max(cut, b);
    if (cut <= offset + kEps)
        cut = end;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [a, b] : p.whole)
            if (a >= offset - kEps && a < cut - kEps && b > cut + kEps && b - a <= fresh + kEps) {
                cut = std::max(offset, a);
                moved = true;
            }
    }
    return cut;
}

} // namespace

// A band cut where it does not fit, the rest going on in the next columns: a
// band that can break, from where it stands; any other, taller than a fresh
// column, from the top of one. Always moves on.
Task Producer::placeSplit(const Placed& p, Level& l)
{
    double offset = 0;
    while (true) {
        const double avail = limit() - m_y;
        const bool top = atColumnTop(l);
        if (p.height - offset <= avail + kEps || (top && avail < 1.0)) {
            emitItems(p.items, l.columnX(), m_y - offset, l.column, offset);
            m_y += p.height - offset;
            co_return;
        }
        double cut = cutHeight(p, offset, offset + avail, limit() - l.contentTop);
        if (cut <= offset + kEps) {
            if (!top) {
                // Nothing more fits here.
                co_await nextColumn(l, offset <= kEps && p.keepWithLastRow);
                continue;
            }
            cut = offset + avail;
        }
        emitItems(p.items, l.columnX(), m_y - offset, l.column, offset, cut);
        m_y += cut - offset;
        // What is left goes on from the top of its first block: no blank
        // opens the next column, and only blank space left ends here.
        bool more = false, straddling = false;
        double next = kInfinite;
        for (const Primitive& q : p.items) {
            if (q.rect.bottom() <= cut + kEps && q.rect.top() < cut - kEps)
                continue;
            more = true;
            if (q.rect.top() < cut - kEps)
                straddling = true;
            else
                next = std::min(next, q.rect.top());
        }
        if (!more)
            co_return;
        for (const auto& [a, b] : p.whole)
            if (a >= cut - kEps)
                next = std::min(next, a);
        offset = straddling ? cut : std::max(cut, next);
        co_await newColumn(l);
    }
}

// The next column. With keepLastRow the detail row placed last goes along,
// when nothing was placed after it and it does not open its column, so that
// what follows it does not open the next column alone.
Task Producer::nextColumn(Level& l, bool keepLastRow)
{
    const PlacedAt row = std::exchange(l.lastRow, PlacedAt{});
    const bool moving = keepLastRow && !m_canvas && row.page == int(m_doc.pages.size()) - 1
        && row.column == l.column && row.itemsEnd == page().items.size() && std::abs(row.bottom - m_y) <= kEps
        && row.top > l.contentTop + kEps;
    std::vector<Primitive> moved;
    const double x = l.columnX();
    if (moving) {
        auto& items = page().items;
        moved.assign(std::make_move_iterator(items.begin() + std::ptrdiff_t(row.itemsBegin)),
                     std::make_move_iterator(items.end()));
        items.resize(row.itemsBegin);
        m_y = row.top;
    }
    co_await newColumn(l);
    if (!moving)
        co_return;
    const double dx = l.columnX() - x, dy = m_y - row.top;
    for (Primitive& q : moved) {
        q.rect.translate(dx, dy);
        q.column = l.column;
        page().items.push_back(std::move(q));
    }
    m_y += row.bottom - row.top;
}

Task Producer::placeCell(const Placed& p, Level& l)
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

} // namespace r08::platform::report::engine
