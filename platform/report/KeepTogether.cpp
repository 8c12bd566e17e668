// Keep-together: a save point where a kept group starts (in the pages and in
// the data), and when the group overflows its column, a rollback to it and a
// fresh start in the next column or page. A group that already starts at the
// top of a column, or is taller than one, splits instead, so the walk always
// moves on.
#include "platform/report/Producer_p.h"

#include <algorithm>

namespace r08::platform::report::engine {

// The walk of a level, started again from the save point whenever its kept
// group overflows.
Task Producer::walkKeepingTogether(Level& l, Band* detail)
{
    while (true) {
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
}

void Producer::savePoint(Level& l, int k)
{
    l.keepGroup = k;
    l.save.page = int(m_doc.pages.size());
    l.save.items = page().items.size();
    l.save.y = m_y;
    l.save.pos = l.pos;
    l.save.column = l.column;
    l.save.atTop = atColumnTop(l);
    l.save.totals = l.totals;
}

// A band of the level does not fit what is left of its column. When a group
// is kept together in this column, throws KeepOverflow to move it whole.
void Producer::checkKeptGroup(Level& l)
{
    if (l.keepGroup < 0 || l.save.atTop || l.reprinting || l.save.page != int(m_doc.pages.size())
        || l.save.column != l.column)
        return;
    // A group that fits a fresh column moves there whole. One taller than
    // that splits where it stands, unless nothing but its header stands here
    // yet: then it starts afresh too. A fresh column holds the group below the
    // headers that come back there, not below the header of a group now closed.
    const double top = size_t(l.keepGroup) < l.freshTop.size() ? l.freshTop[size_t(l.keepGroup)] : l.contentTop;
    if (l.pos == l.save.pos || measureGroup(l) <= limit() - top + kEps)
        throw KeepOverflow{&l};
    // Taller than a whole column: split where it stands.
    l.save.atTop = true;
}

// Height of the kept-together group from its start to its footer, laid out
// apart on a copy of the walk's state; only the data position is put back.
double Producer::measureGroup(Level& l)
{
    double height = 0;
    {
        Producer canvas(*this);
        Level m(l.report, nullptr);
        m.pipe = l.pipe;
        m.columnWidth = l.columnWidth;
        m.totals = l.totals;
        m.groups = l.groups;
        for (size_t k = l.keepGroup; k < m.groups.size(); ++k)
            m.groups[k] = {};
        m.pos = l.save.pos;
        m.stopGroup = l.keepGroup;
        canvas.m_stack.push_back(&m);
        canvas.walk(m, l.report.band(Band::Kind::Detail)).runToEnd();
        height = canvas.m_y;
    }
    syncAll();
    return height;
}

// The kept-together group overflowed its column: take back what it laid
// out and start it again at the top of the next column or page.
Task Producer::rollback(Level& l)
{
    auto& items = page().items;
    items.resize(std::min(items.size(), l.save.items));
    m_y = l.save.y;
    l.pos = l.save.pos;
    l.column = l.save.column;
    l.totals = l.save.totals;
    for (size_t k = l.keepGroup; k < l.groups.size(); ++k)
        l.groups[k] = {};
    l.keepGroup = -1;
    l.lastRow = PlacedAt{};
    if (l.pipe)
        l.pipe->moveTo(l.pos);
    co_await newColumn(l);
}

} // namespace r08::platform::report::engine
