// The walk over a report's records: group breaks with their headers and
// footers, detail bands, bands holding a sub-report that flows over pages, and
// the running totals of the records walked.
#include "platform/report/Producer_p.h"

#include <algorithm>

namespace r08::platform::report::engine {

namespace {

void collectCalcs(const std::vector<std::unique_ptr<Element>>& elements, std::vector<const Calc*>& out)
{
    for (const auto& e : elements) {
        if (e->kind() == Element::Kind::Calc)
            out.push_back(static_cast<const Calc*>(e.get()));
        else if (e->kind() == Element::Kind::Region)
            collectCalcs(static_cast<const Region*>(e.get())->elements, out);
    }
}

SubReport* flowSubReport(const Band& b)
{
    for (const auto& e : b.elements)
        if (e->kind() == Element::Kind::SubReport && e->visible && static_cast<SubReport*>(e.get())->flow)
            return static_cast<SubReport*>(e.get());
    return nullptr;
}

} // namespace

Totals::Totals(const Report& report)
{
    for (const auto& b : report.bands)
        collectCalcs(b->elements, m_calcs);
    for (const auto& g : report.groups) {
        collectCalcs(g->headerBand->elements, m_calcs);
        collectCalcs(g->footerBand->elements, m_calcs);
    }
    m_values.assign(m_calcs.size(), 0.0);
}

void Totals::restart(const Group& group)
{
    for (size_t i = 0; i < m_calcs.size(); ++i)
        if (m_calcs[i]->resetGroup == &group)
            m_values[i] = 0;
}

void Totals::add(DataPipeline* reportPipeline)
{
    for (size_t i = 0; i < m_calcs.size(); ++i) {
        const Calc& c = *m_calcs[i];
        if (c.op == Calc::Op::Count) {
            m_values[i] += 1;
        } else {
            DataPipeline* p = c.pipeline ? c.pipeline : reportPipeline;
            if (p)
                m_values[i] += p->value(c.field).toDouble();
        }
    }
}

double Totals::value(const Calc& calc) const
{
    for (size_t i = 0; i < m_calcs.size(); ++i)
        if (m_calcs[i] == &calc)
            return m_values[i];
    return 0;
}

void Producer::setColumns(Level& l, const SubReport& s, double x)
{
    l.x = x;
    if (!s.columnLefts.empty()) {
        l.columnLefts.clear();
        for (Length c : s.columnLefts)
            l.columnLefts.push_back(toMm(c));
    }
    l.columnWidth = toMm(s.columnWidth > 0 ? s.columnWidth : s.box.width);
    l.across = s.fill == SubReport::Fill::Across && l.columnLefts.size() > 1;
}

Task Producer::runLevel(Level& l)
{
    Report& r = l.report;
    l.totals = Totals(r);
    Band* detail = r.band(Band::Kind::Detail);
    Band* columnHeader = r.band(Band::Kind::ColumnHeader);
    if (!m_canvas && l.parent) {
        // Do not leave a column header alone at the bottom of a page.
        const double need = (columnHeader && columnHeader->visible ? toMm(columnHeader->height) : 0)
            + (detail ? toMm(detail->height) : 0);
        if (m_y + need > limit() + kEps)
            co_await newPage();
    }
    m_stack.push_back(&l);
    l.areaTop = m_y;
    l.maxBottom = m_y;
    l.column = 0;
    startColumn(l);
    if (Band* title = r.band(Band::Kind::Title))
        co_await printBand(*title, l);
    l.contentTop = m_y;
    if (l.pipe)
        l.pipe->first();
    l.pos = 0;
    co_await walkKeepingTogether(l, detail);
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
    m_y = std::max(m_y, l.maxBottom);
    m_stack.pop_back();
}

Task Producer::walk(Level& l, Band* detail)
{
    const auto& groups = l.report.groups;
    const int n = int(groups.size());
    bool once = !l.pipe;
    bool started = false;
    while (true) {
        if (l.pipe)
            l.pipe->moveTo(l.pos);
        const bool eof = l.pipe ? l.pipe->eof() : !once;
        int changed = n;
        for (int k = 0; k < n; ++k) {
            if (eof || !l.groups[k].open || groupValue(l, k) != l.groups[k].value) {
                changed = k;
                break;
            }
        }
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
            co_await printBand(*detail, l);
        once = false;
        ++l.pos;
    }
}

QVariant Producer::groupValue(const Level& l, int k) const
{
    const Group& g = *l.report.groups[k];
    DataPipeline* p = g.pipeline ? g.pipeline : l.pipe;
    return p ? p->value(g.breakField) : QVariant();
}

Task Producer::openGroup(Level& l, int k)
{
    Group& g = *l.report.groups[k];
    flushRow(l);
    if (g.newPage && !atColumnTop(l)) {
        co_await newPage();
        if (l.pipe)
            l.pipe->moveTo(l.pos);
    }
    l.totals.restart(g);
    auto& state = l.groups[k];
    state.open = true;
    state.headerDone = false;
    state.value = groupValue(l, k);
    if (g.keepTogether && l.keepGroup < 0 && !m_canvas)
        savePoint(l, k);
    co_await printBand(*g.headerBand, l);
    state.headerDone = true;
}

Task Producer::closeGroup(Level& l, int k)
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

// A band after its event. A detail band takes its record into the totals
// first, and in a report filled across it takes the next cell of the row.
Task Producer::printBand(Band& b, Level& l)
{
    if (b.beforePrint) {
        b.beforePrint(b);
        syncAll();
    }
    const bool detail = b.kind == Band::Kind::Detail;
    if (detail)
        l.totals.add(l.pipe);
    if (!b.visible)
        co_return;
    if (flowSubReport(b)) {
        co_await printFlowBand(b, l);
        co_return;
    }
    const Placed p = layoutBand(b, l, l.columnWidth);
    if (detail && l.across) {
        co_await placeCell(p, l);
    } else {
        co_await place(p, l);
        if (detail)
            l.lastRow = m_placed;
    }
}

// A band holding a sub-report that runs on over pages: what lies above the
// sub-report prints first, then the child report flows, then the band's
// space below the sub-report.
Task Producer::printFlowBand(Band& b, Level& l)
{
    SubReport& s = *flowSubReport(b);
    Placed prefix = layoutBand(b, l, l.columnWidth, &s);
    prefix.height = toMm(s.box.top);
    prefix.breaks.clear();
    if (!s.outline.isEmpty() && !l.reprinting)
        prefix.items.push_back(outlineMark(s.name, s.outline, outlineLevel(l), toMm(s.box.left), toMm(s.box.top),
                                           l.pipe ? l.pos : -1));
    co_await place(prefix, l);
    if (!printsNothing(s)) {
        Level child(*s.child, &l);
        setColumns(child, s, l.columnX() + toMm(s.box.left));
        co_await runLevel(child);
    }
    m_y += std::max(0.0, toMm(b.height - s.box.bottom()));
}

} // namespace r08::platform::report::engine
