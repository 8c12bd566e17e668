// What a band's texts say (captions, field values, totals, system values) and
// the outline marks that tell where captioned groups and sub-reports start.
#include "platform/report/Format.h"
#include "platform/report/Producer_p.h"

#include <algorithm>

namespace r08::platform::report::engine {

// A mark is a point, so its rectangle has no size; the caption travels in the text field. The
// column stays -1 until the band is placed.
Primitive outlineMark(const QString& element, const QString& caption, int level, double left, double top,
                      int record)
{
    Primitive p;
    p.kind = Primitive::Kind::Mark;
    p.rect = QRectF(left, top, 0, 0);
    p.element = element;
    p.text = caption;
    p.level = level;
    p.record = record;
    p.column = -1;
    return p;
}

// Depth of a level in the outline, counted across nested producers: the stack sizes of all the
// enclosing ones plus the position of l in this one's stack. With one enclosing producer holding 2
// levels, the second level here gets 2 + 1 = 3.
int Producer::outlineLevel(const Level& l) const
{
    int level = 0;
    for (const Producer* outer = m_outer; outer; outer = outer->m_outer)
        level += int(outer->m_stack.size());
    // The level is found by address, so a copy of it would not match. One not on the stack gets
    // the depth it would have if pushed next.
    const auto it = std::find(m_stack.begin(), m_stack.end(), &l);
    return level + int(it == m_stack.end() ? m_stack.size() : it - m_stack.begin());
}

// Page numbers are read from m_pageNo at the time of the call, so the text holds the page current
// when the band is laid out. Dates and times come from m_started, not the clock, so bands laid out
// at different moments still agree.
QString Producer::textOf(const TextElement& t, const Level& l) const
{
    switch (t.kind()) {
    case Element::Kind::Label:
        return static_cast<const Label&>(t).caption;
    case Element::Kind::DBText: {
        const auto& d = static_cast<const DBText&>(t);
        // A field without a pipeline is formatted as an invalid QVariant.
        return formatValue(d.pipeline ? d.pipeline->value(d.field) : QVariant(), t.displayFormat,
                           t.blankWhenZero);
    }
    case Element::Kind::Calc:
        return formatValue(QVariant(l.totals.value(static_cast<const Calc&>(t))), t.displayFormat,
                           t.blankWhenZero);
    case Element::Kind::SystemValue: {
        const auto& s = static_cast<const SystemValue&>(t);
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
            return m_main->page.pageCaption.arg(m_pageNo);
        }
        return {};
    }
    default:
        return {};
    }
}

} // namespace r08::platform::report::engine
