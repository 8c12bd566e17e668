/*
 * Looks up primitives by the element that printed them, numbers fonts and describes the paper. The
 * pointers that find() and all() return lead into items and hold only until that vector changes.
 */
#include "platform/report/Page.h"

namespace r08::platform::report {

const Primitive* Page::find(const QString& element) const
{
    for (const auto& p : items)
        if (p.element == element)
            return &p;
    return nullptr;
}

std::vector<const Primitive*> Page::all(const QString& element) const
{
    std::vector<const Primitive*> out;
    for (const auto& p : items)
        if (p.element == element)
            out.push_back(&p);
    return out;
}

int Document::fontIndex(const Font& font)
{
    for (int i = 0; i < int(fonts.size()); ++i)
        if (fonts[i] == font)
            return i;
    // Appended at the end, so indices handed out earlier still hold.
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}

QPageLayout pageLayout(const QSizeF& pageMm)
{
    const bool landscape = pageMm.width() > pageMm.height();
    // A page of 297 x 210 becomes 210 x 297 paper plus Landscape, which turns it back.
    const QSizeF portrait = landscape ? pageMm.transposed() : pageMm;
    QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace r08::platform::report
