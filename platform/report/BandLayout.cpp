// One band laid out on its own: its elements (and those of its regions)
// measured, texts broken into lines, block sub-reports laid out, elements
// shifted below others, regions stretched round what they hold, anchored
// content moved down by the growth of the rest, and all of it turned into
// primitives relative to the band's top-left corner.
#include "platform/report/Producer_p.h"
#include "platform/report/Format.h"

#include <algorithm>
#include <unordered_map>

namespace r08::platform::report::engine {

namespace {

// An element of the band with its printed place and content.
struct Item {
    Element* e = nullptr;
    int parent = -1;  // index of the region item holding it
    bool visible = true;
    bool resolved = false;
    bool resolving = false;
    double left = 0, top = 0, width = 0, height = 0;
    QString text;
    int font = -1;
    double advance = 0;
    // A text set in a smaller font: how far its top moves down to keep the
    // baseline of its design font.
    double lowered = 0;
    // A text that does not fit its box is cut at the box.
    bool cut = false;
    double lineHeight = 0;
    Placed sub;
};

// The elements with those of their regions, each region before what it
// holds. True when any of them is placed relative to another.
bool collectItems(const std::vector<std::unique_ptr<Element>>& elements, int parent, const Element* skip,
                  std::vector<Item>& items)
{
    bool shifts = false;
    for (const auto& owned : elements) {
        Element* e = owned.get();
        if (e == skip)
            continue;
        Item it;
        it.e = e;
        it.parent = parent;
        it.visible = e->visible && (parent < 0 || items[parent].visible);
        items.push_back(std::move(it));
        shifts |= e->shiftRelativeTo != nullptr;
        if (e->kind() == Element::Kind::Region)
            shifts |= collectItems(static_cast<Region*>(e)->elements, int(items.size()) - 1, skip, items);
    }
    return shifts;
}

// Vertical places: below the element shifted relative to (in its place when
// that one is hidden), or moved with the region; then stretching regions
// grow round what they hold.
void placeVertically(std::vector<Item>& items, bool shifts)
{
    std::unordered_map<const Element*, int> index;
    if (shifts)
        for (int i = 0; i < int(items.size()); ++i)
            index[items[i].e] = i;
    auto resolve = [&](int i, auto& self) -> void {
        Item& it = items[i];
        if (it.resolved || it.resolving)
            return;
        it.resolving = true;
        double top = toMm(it.e->box.top);
        if (Element* target = it.e->shiftRelativeTo; target && index.count(target)) {
            const int t = index[target];
            self(t, self);
            const Item& ti = items[t];
            top = ti.visible ? ti.top + ti.height + toMm(it.e->box.top - target->box.bottom()) : ti.top;
        } else if (it.parent >= 0) {
            self(it.parent, self);
            const Item& region = items[it.parent];
            top += region.top - toMm(region.e->box.top);
        }
        it.top = top;
        it.resolving = false;
        it.resolved = true;
    };
    for (int i = 0; i < int(items.size()); ++i)
        resolve(i, resolve);
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        Item& it = items[i];
        if (it.parent >= 0 && it.visible && !it.e->followBandHeight) {
            Item& region = items[it.parent];
            if (static_cast<Region*>(region.e)->stretch)
                region.height = std::max(region.height, it.top + it.height - region.top);
        }
    }
}

// Moves the anchored content down by as much as the rest of the content
// grew (leaving out what follows the band's height) and returns the band's
// printed height.
double anchorAndMeasure(std::vector<Item>& items, const Band& band)
{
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
    if (band.stretch)
        height = std::max(height + growth, contentBottom);
    return height;
}

QRectF imageRect(const Image& im, const QRectF& box)
{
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

// The primitives of the visible items in a band of the given height. Their
// column is left open (-1): placing decides it. Block sub-reports with an
// outline caption get a mark at `markLevel` (none when negative).
Placed toPrimitives(std::vector<Item>& items, double height, int record, int markLevel)
{
    Placed out;
    out.height = height;
    for (Item& it : items) {
        if (!it.visible)
            continue;
        Element& e = *it.e;
        if (e.followBandHeight)
            it.height = std::max(0.0, height - it.top);
        else if (e.kind() != Element::Kind::SubReport)
            out.whole.emplace_back(it.top, it.top + it.height);
        Primitive p;
        p.rect = QRectF(it.left, it.top, it.width, it.height);
        p.element = e.name;
        p.record = record;
        p.column = -1;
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
            p.rect.adjust(0, it.lowered, 0, 0);
            if (p.rect.height() < 0)
                p.rect.setHeight(0);
            if (it.cut) {
                // Cut at its box, at least one line high.
                p.clip = true;
                p.align = HAlign::Left;
                p.rect.setHeight(std::max(p.rect.height(), it.lineHeight));
            }
            break;
        }
        case Element::Kind::Shape: {
            const auto& s = static_cast<const Shape&>(e);
            p.kind = Primitive::Kind::Rect;
            p.fill = s.fill;
            p.pen = s.outline;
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
            if (const auto& outline = static_cast<const SubReport&>(e).outline; markLevel >= 0 && !outline.isEmpty())
                out.items.push_back(outlineMark(e.name, outline, markLevel, it.left, it.top, record));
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

// Sets a text too wide for its box in smaller fonts, half a point at a time
// down to the element's smallest size, keeping its baseline.
void shrink(TextMetrics& metrics, const TextElement& t, Item& it, const QString& text)
{
    if (t.minPointSize <= 0 || t.minPointSize >= t.font.pointSize)
        return;
    const double ascent = metrics.ascent(it.font);
    Font smaller = t.font;
    while (it.advance > it.width + kEps && smaller.pointSize > t.minPointSize + kEps) {
        smaller.pointSize = std::max(t.minPointSize, smaller.pointSize - 0.5);
        it.font = metrics.fontIndex(smaller);
        it.advance = metrics.advance(it.font, text);
    }
    it.lowered = ascent - metrics.ascent(it.font);
}

// A text's lines in its box: wrapped when it wraps, growing the box when it
// stretches; one that does not wrap set smaller, when it may be, until it
// fits; a value that still does not fit is cut at the box.
void layoutText(TextMetrics& metrics, const TextElement& t, Item& it, QString text)
{
    it.font = metrics.fontIndex(t.font);
    if (t.wrap != Wrap::None) {
        const double lineHeight = metrics.lineHeight(it.font);
        const QStringList lines = metrics.wrap(it.font, text, it.width, t.wrap);
        if (t.stretch)
            it.height = std::max(it.height, lines.size() * lineHeight);
        text = lines.join(u'\n');
        // Only a character wider than the box makes a line overflow it.
        if (lines.size() == 1)
            it.advance = metrics.advance(it.font, text);
        it.cut = it.advance > it.width + kEps || lines.size() * lineHeight > std::max(it.height, lineHeight) + kEps;
    } else {
        it.advance = metrics.advance(it.font, text);
        if (t.autoSize) {
            if (t.align == HAlign::Right)
                it.left = it.left + it.width - it.advance;
            it.width = it.advance;
        } else if (it.advance > it.width + kEps) {
            shrink(metrics, t, it, text);
            it.cut = it.advance > it.width + kEps;
        }
    }
    // A label's caption was written for its place: it is drawn whole.
    it.cut = it.cut && t.kind() != Element::Kind::Label;
    if (it.cut)
        it.lineHeight = metrics.lineHeight(it.font);
    it.text = std::move(text);
}

} // namespace

Placed Producer::layoutBand(Band& band, Level& l, double width, const Element* skip)
{
    std::vector<Item> items;
    items.reserve(band.elements.size());
    const bool shifts = collectItems(band.elements, -1, skip, items);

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
            layoutText(m_metrics, t, it, textOf(t, l));
        } else if (e.kind() == Element::Kind::SubReport) {
            auto& s = static_cast<SubReport&>(e);
            if (printsNothing(s)) {
                it.visible = false;
                continue;
            }
            Producer canvas(*this);
            it.sub = canvas.block(s, it.width);
            it.height = it.sub.height;
        }
    }

    placeVertically(items, shifts);
    const double height = anchorAndMeasure(items, band);
    // Reprinted headers add nothing to the outline: their group started earlier.
    const int record = l.pipe ? l.pos : -1;
    const int markLevel = l.reprinting ? -1 : outlineLevel(l);
    Placed placed = toPrimitives(items, height, record, markLevel);
    if (band.kind == Band::Kind::GroupHeader && markLevel >= 0) {
        const auto& groups = l.report.groups;
        for (size_t k = 0; k < groups.size(); ++k) {
            const Group& g = *groups[k];
            if (g.headerBand.get() != &band || g.outline.isEmpty())
                continue;
            DataPipeline* pipe = g.pipeline ? g.pipeline : l.pipe;
            const QString field = g.outlineField.isEmpty() ? g.breakField : g.outlineField;
            const QString value = pipe ? formatValue(pipe->value(field), QString(), false) : QString();
            placed.items.insert(placed.items.begin(),
                                outlineMark(g.name, g.outline.arg(value), markLevel + int(k), 0, 0, record));
        }
    }
    placed.canBreak = band.canBreak;
    placed.keepWithLastRow = band.keepWithLastRow;
    return placed;
}

} // namespace r08::platform::report::engine
