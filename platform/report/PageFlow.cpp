// Page and column flow: starting and finishing pages, moving to the next
// column, column headers and footers, and placing laid-out bands on the page,
// split where they do not fit.
#include "platform/report/Producer_p.h"

#include <algorithm>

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
    if (!m_canvas && m_y + p.height > limit() + kEps) {
        if (!atColumnTop(l)) {
            checkKeptGroup(l);
            co_await newColumn(l);
        }
        if (m_y + p.height > limit() + kEps) {
            co_await placeSplit(p, l);
            co_return;
        }
    }
    emitItems(p.items, l.columnX(), m_y, l.column);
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
Task Producer::placeSplit(const Placed& p, Level& l)
{
    double offset = 0;
    while (true) {
        const double avail = limit() - m_y;
        if (p.height - offset <= avail + kEps || avail < 1.0) {
            emitItems(p.items, l.columnX(), m_y - offset, l.column, offset);
            m_y += p.height - offset;
            co_return;
        }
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
