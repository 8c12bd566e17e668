/*
 * Paints the primitives of a page with a QPainter. The constructor builds the fonts and their
 * ascents once, in the document's order, so a primitive's font number indexes both. Drawing
 * follows the order of the items, later ones covering earlier ones; millimetres become reference
 * pixels, and the painter's scale takes those to the device.
 */
#include "platform/report/Renderer.h"

#include "platform/ScopeGuard.h"
#include "platform/report/TextMetrics.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace r08::platform::report {

// The document is held by reference and must outlive the renderer.
struct Renderer::Private {
    const Document& doc;
    std::vector<QFont> fonts;
    std::vector<double> ascents;
};

Renderer::Renderer(const Document& document) : d(new Private{document, {}, {}})
{
    for (const Font& f : document.fonts) {
        d->fonts.push_back(referenceFont(f));
        d->ascents.push_back(QFontMetricsF(d->fonts.back()).ascent());
    }
}

Renderer::~Renderer() = default;

void Renderer::draw(QPainter& painter, int index, double pixelsPerMm) const
{
    // An index outside the document draws nothing.
    if (index < 0 || index >= int(d->doc.pages.size()))
        return;
    const Page& page = d->doc.pages[index];
    // Everything is drawn in reference pixels, so text keeps its laid-out size.
    constexpr double k = kRefPixelsPerMm;
    painter.save();
    // The two factors cancel out: 10 mm is 10 * k units, scaled to 10 * pixelsPerMm device pixels.
    painter.scale(pixelsPerMm / k, pixelsPerMm / k);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int currentFont = -1;
    QColor currentText;
    for (const Primitive& p : page.items) {
        const QRectF r(p.rect.left() * k, p.rect.top() * k, p.rect.width() * k, p.rect.height() * k);
        switch (p.kind) {
        case Primitive::Kind::Text: {
            if (p.font < 0 || p.font >= int(d->fonts.size()))
                break;
            if (p.font != currentFont) {
                painter.setFont(d->fonts[p.font]);
                currentFont = p.font;
            }
            // A rectangle without outline leaves a pen of style NoPen, with which text would not
            // show.
            if (p.color != currentText || painter.pen().style() == Qt::NoPen) {
                painter.setPen(QPen(p.color));
                currentText = p.color;
            }
            const double ascent = d->ascents[p.font];
            // A text too wide for its box is cut at the box.
            if (p.clip) {
                // Font and pen are set before this save, so the restore gives them back and
                // currentFont and currentText still hold.
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
            }
            const ScopeExit unclip([&] {
                if (p.clip)
                    painter.restore();
            });
            if (!p.text.contains(u'\n')) {
                // The advance is in millimetres, from the layout: a text of 12 in a box of 30
                // starts at 18 when right-aligned and at 9 when centred.
                double x = r.left();
                if (p.align == HAlign::Right)
                    x = r.right() - p.advance * k;
                else if (p.align == HAlign::Center)
                    x = r.left() + (r.width() - p.advance * k) / 2;
                painter.drawText(QPointF(x, r.top() + ascent), p.text);
                break;
            }
            // The primitive carries one advance for the whole text, so each line is measured here
            // to align it by itself.
            const QFontMetricsF fm(d->fonts[p.font]);
            double y = r.top() + ascent;
            for (const QString& line : p.text.split(u'\n')) {
                const double w = fm.horizontalAdvance(line);
                double x = r.left();
                if (p.align == HAlign::Right)
                    x = r.right() - w;
                else if (p.align == HAlign::Center)
                    x = r.left() + (r.width() - w) / 2;
                painter.drawText(QPointF(x, y), line);
                y += fm.height();
            }
            break;
        }
        case Primitive::Kind::Rect:
            painter.setPen(p.pen.isValid() ? QPen(p.pen, p.penWidth * k) : QPen(Qt::NoPen));
            painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            // The pen has changed; forgetting the text colour makes the next text set its own
            // again.
            currentText = QColor();
            break;
        case Primitive::Kind::Line:
            // Flat caps end the line exactly at the corners of its box; a box without height gives
            // a horizontal rule.
            painter.setPen(QPen(p.color, p.penWidth * k, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(r.topLeft(), r.bottomRight());
            currentText = QColor();
            break;
        case Primitive::Kind::Image:
            painter.drawImage(r, p.image);
            break;
        // An entry for the outline, which leaves nothing on the page.
        case Primitive::Kind::Mark:
            break;
        }
    }
    painter.restore();
}

QImage pageImage(const Document& document, int index, double pixelsPerMm, const QColor& paper)
{
    // Rounded up so the far edge is not lost: 210 mm at 3.78 is 793.8, hence 794 pixels. The least
    // of 1 keeps the image from being null.
    const QSize size(std::max(1, int(std::ceil(document.pageSize.width() * pixelsPerMm))),
                     std::max(1, int(std::ceil(document.pageSize.height() * pixelsPerMm))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    QPainter painter(&image);
    Renderer(document).draw(painter, index, pixelsPerMm);
    return image;
}

} // namespace r08::platform::report
