// The page viewer's geometry and painting: pages one below the other, each in
// a slot of its own; the page in view follows the scroll bar.
#include "platform/report/PageViewer.h"
#include "platform/report/PageViewer_p.h"
#include "platform/report/Renderer.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace r08::platform::report {

// Every page takes a slot: the page and the space above it; the last one has
// the space below it too.
int PageViewer::slotHeight() const
{
    const QSizeF page = d->doc && !d->doc->pageSize.isEmpty() ? d->doc->pageSize : QSizeF(210, 297);
    return int(std::ceil(page.height() * scale())) + d->deadSpace;
}

int PageViewer::topValue(int index) const { return index * slotHeight(); }

int PageViewer::bottomValue(int index) const
{
    return std::max(topValue(index), topValue(index) + slotHeight() + d->deadSpace - viewport()->height());
}

void PageViewer::setVerticalValue(int value)
{
    verticalScrollBar()->setValue(std::clamp(value, 0, verticalScrollBar()->maximum()));
}

QRect PageViewer::pageRect(int index) const
{
    const QSizeF page = d->doc && !d->doc->pageSize.isEmpty() ? d->doc->pageSize : QSizeF(210, 297);
    const double s = scale();
    const QSize size(int(std::ceil(page.width() * s)), int(std::ceil(page.height() * s)));
    int x = d->deadSpace - horizontalScrollBar()->value();
    if (size.width() + 2 * d->deadSpace < viewport()->width())
        x = (viewport()->width() - size.width()) / 2;
    const int y = topValue(index) + d->deadSpace - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

void PageViewer::updateScrollBars()
{
    const QSizeF page = d->doc && !d->doc->pageSize.isEmpty() ? d->doc->pageSize : QSizeF(210, 297);
    const double s = scale();
    const int pages = std::max(1, pageCount());
    // At page width the page fills the width exactly: no scroll bar for a
    // pixel of rounding.
    const QSize content(int(page.width() * s) + 2 * d->deadSpace, pages * slotHeight() + d->deadSpace);
    const QSize view = viewport()->size();
    const ScopedFlag navigating(d->navigating);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

void PageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), d->background);
    const int count = pageCount();
    if (count == 0)
        return;
    const double s = scale();
    if (s != d->imageScale) {
        d->images.clear();
        d->imageScale = s;
    }
    const int slot = std::max(1, slotHeight());
    const int value = verticalScrollBar()->value();
    const int first = std::clamp(value / slot - 1, 0, count - 1);
    const int last = std::clamp((value + viewport()->height()) / slot, 0, count - 1);
    for (int i = first; i <= last; ++i) {
        const QRect place = pageRect(i);
        if (!place.intersects(viewport()->rect()))
            continue;
        QImage* image = d->images.object(i);
        if (!image) {
            image = new QImage(pageImage(*d->doc, i, s, d->paper));
            d->images.insert(i, image, int(std::min<qsizetype>(image->sizeInBytes(), INT_MAX)));
        }
        painter.drawImage(place.topLeft(), *image);
        if (!d->highlights)
            continue;
        for (const Highlight& h : d->highlights(i)) {
            const QRectF r(place.left() + h.rect.left() * s, place.top() + h.rect.top() * s, h.rect.width() * s,
                           h.rect.height() * s);
            const QColor colour = h.current ? QColor(255, 140, 0) : QColor(255, 230, 0);
            const QRectF box = r.adjusted(-1, -1, 1, 1);
            painter.fillRect(box, QColor(colour.red(), colour.green(), colour.blue(), 110));
            // A tint alone is lost on a coloured cell (white on red): a dark
            // ring inside a light one shows on any colour.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(box.adjusted(-1, -1, 1, 1));
            painter.setPen(QPen(h.current ? colour.darker(160) : QColor(0, 0, 128), h.current ? 2 : 1));
            painter.drawRect(box);
        }
    }
}

void PageViewer::resizeEvent(QResizeEvent* event)
{
    const int slot = std::max(1, slotHeight());
    const double within = double(verticalScrollBar()->value() - topValue(d->page)) / slot;
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    const ScopedFlag navigating(d->navigating);
    setVerticalValue(topValue(d->page) + int(within * slotHeight()));
}

void PageViewer::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch is 120; touchpads send less at a time.
        d->wheelRemainder += event->angleDelta().y();
        const int steps = d->wheelRemainder / 120;
        d->wheelRemainder %= 120;
        if (steps != 0)
            zoomBy(steps, event->position().toPoint());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageViewer::scrollContentsBy(int, int)
{
    if (!d->navigating)
        followScroll();
    viewport()->update();
}

// After the user scrolled: the current page is the one that fills most of the view.
void PageViewer::followScroll()
{
    const int count = pageCount();
    if (count == 0)
        return;
    const int slot = std::max(1, slotHeight());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    int best = d->page;
    int bestVisible = -1;
    for (int i = std::max(0, top / slot - 1); i < count && i * slot < bottom; ++i) {
        const int pageTop = i * slot + d->deadSpace;
        const int visible = std::min(bottom, pageTop + slot - d->deadSpace) - std::max(top, pageTop);
        if (visible > bestVisible) {
            bestVisible = visible;
            best = i;
        }
    }
    if (best == d->page)
        return;
    d->page = best;
    emit pageChanged(d->page + 1);
    if (!d->producing)
        setStatus(this, d->status, tr("Página %1 de %2").arg(d->page + 1).arg(count));
}

} // namespace r08::platform::report
