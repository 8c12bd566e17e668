/*
 * Shows a report's pages in a scroll area and keeps page, zoom and scroll position in step. Pages
 * come ready-made through setDocument(), or from produce(), which makes them from the report bound
 * earlier by setReport() and lets events through meanwhile, so that the user can read or cancel.
 * Both go through resetDocument(), which emits documentReset before pagesAdded tells of any pages.
 * Positions are worked out from scale(), in pixels per millimetre, so a change of zoom must reckon
 * the scroll value anew.
 */
#include "platform/report/PageViewer.h"
#include "platform/report/PageViewer_p.h"

#include "platform/report/Engine.h"
#include "platform/report/Page.h"
#include "platform/report/PrintJob.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QCache>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace r08::platform::report {

PageViewer::PageViewer(QWidget* parent) : QAbstractScrollArea(parent), d(new Private)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

PageViewer::~PageViewer() = default;

void PageViewer::setReport(Report* report)
{
    // A production under way ends at its next page; its pages are dropped.
    d->cancel = true;
    d->report = report;
    resetDocument(nullptr);
}

void PageViewer::setDocument(std::shared_ptr<Document> document)
{
    d->cancel = true;
    d->report = nullptr;
    resetDocument(std::move(document));
    // Must follow resetDocument(), which clears the flag; an incomplete document stays unproduced,
    // and print() does not take its pages.
    d->produced = d->doc && d->doc->complete;
    updateScrollBars();
    scrollToTop();
    if (pageCount() > 0) {
        emit pagesAdded(pageCount());
        emit pageChanged(absolutePageNo());
        setStatus(this, d->status, tr("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
    }
}

void PageViewer::resetDocument(std::shared_ptr<Document> document)
{
    d->doc = std::move(document);
    d->produced = false;
    d->page = 0;
    d->images.clear();
    emit documentReset();
    updateScrollBars();
    viewport()->update();
}

// produce() calls end() only once begin(), if set, has returned true, and passes it true only for
// a complete document.
void PageViewer::setReadScope(ReadScope scope) { d->scope = std::move(scope); }

Report* PageViewer::report() const { return d->report; }
const Document* PageViewer::document() const { return d->doc.get(); }
std::shared_ptr<Document> PageViewer::sharedDocument() const { return d->doc; }
bool PageViewer::isProducing() const { return d->producing; }
// Stays false after a cancelled or failed run, though the pages made so far may still be shown.
bool PageViewer::isProduced() const { return d->produced; }
// Only raises a flag: the loop in produce() reads it before asking for the next page, and the next
// run lowers it.
void PageViewer::cancelProduction() { d->cancel = true; }

bool PageViewer::produce()
{
    if (!d->report || d->producing)
        return false;
    // Set before begin() runs, so a nested call is turned away; each way out must lower it again,
    // or no later run could start.
    d->producing = true;
    d->cancel = false;
    if (d->scope.begin) {
        bool ready = false;
        try {
            ready = d->scope.begin();
        } catch (...) {
            d->producing = false;
            throw;
        }
        // Refused: the pages shown before stay, as resetDocument() has not run yet.
        if (!ready) {
            d->producing = false;
            return false;
        }
    }
    // Held here as well: unbinding the report while this runs drops the pages
    // from the view, not from under the production.
    const auto doc = std::make_shared<Document>();
    resetDocument(doc);
    setStatus(this, d->status, tr("Gerando o relatório..."));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QElapsedTimer tick;
    tick.start();
    int announced = 0;
    // What came since the last look: the view's size, and the news for those
    // who build on the pages (outline, thumbnails, search).
    const auto announce = [&] {
        // Silent when another document has been bound meanwhile or no page has come since.
        if (d->doc != doc || int(doc->pages.size()) == announced)
            return;
        announced = int(doc->pages.size());
        updateScrollBars();
        viewport()->update();
        emit pagesAdded(announced);
    };
    bool done = false;
    try {
        Production production(*d->report, *doc);
        int pages = 0;
        while (!d->cancel && production.nextPage()) {
            ++pages;
            // Show the first page at once, then progress a few times a second.
            if (pages == 1 || tick.elapsed() > 150) {
                tick.restart();
                announce();
                setStatus(this, d->status, tr("Gerando página %1...").arg(pages));
                // User input is handled here, so setReport(), setDocument() or cancelProduction()
                // may run in the middle of the loop and end it.
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        }
        done = doc->complete;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        d->producing = false;
        // The failure is the one to tell; letting go of the read says nothing.
        if (d->scope.end) {
            try {
                d->scope.end(false);
            } catch (...) {
            }
        }
        setStatus(this, d->status, tr("Erro ao gerar o relatório."));
        announce();
        throw;
    }
    QApplication::restoreOverrideCursor();
    d->producing = false;
    // The read ends with the production, before the pages wait on the user.
    if (d->scope.end) {
        try {
            // If this throws, d->produced stays false although the pages are there, so print()
            // does not take them as finished.
            d->scope.end(done);
        } catch (...) {
            setStatus(this, d->status, tr("Erro ao gerar o relatório."));
            announce();
            throw;
        }
    }
    // Another document was bound during the run: its state and status are not this run's to
    // change.
    if (d->doc != doc)
        return false;
    d->produced = done;
    announce();
    emit pageChanged(absolutePageNo());
    if (done)
        setStatus(this, d->status, tr("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
    else
        setStatus(this, d->status, tr("Geração cancelada após a página %1").arg(pageCount()));
    return done;
}

int PageViewer::pageCount() const { return d->doc ? int(d->doc->pages.size()) : 0; }
int PageViewer::absolutePageNo() const { return pageCount() == 0 ? 0 : d->page + 1; }

void PageViewer::gotoPage(int absolutePageNo)
{
    const int count = pageCount();
    if (count == 0)
        return;
    const int target = std::clamp(absolutePageNo, 1, count) - 1;
    const bool changed = target != d->page;
    {
        const ScopedFlag navigating(d->navigating);
        // The offset into the old page is carried over: at 1300 with the page's top at 1000, a
        // page starting at 2000 opens at 2300. It must be read before d->page changes.
        const int within = verticalScrollBar()->value() - topValue(d->page);
        d->page = target;
        setVerticalValue(topValue(target) + std::max(0, within));
    }
    // Always notify: a caller that asked for a page outside the report learns
    // which page is shown.
    emit pageChanged(d->page + 1);
    // While pages are being made, the progress text is left alone unless the page really changed.
    if (changed || !d->producing)
        setStatus(this, d->status, tr("Página %1 de %2").arg(d->page + 1).arg(count));
}

// gotoPage() keeps the offset within the page, hence the extra scroll.
void PageViewer::firstPage() { gotoPage(1); scrollToTop(); }
void PageViewer::priorPage() { gotoPage(absolutePageNo() - 1); }
void PageViewer::nextPage() { gotoPage(absolutePageNo() + 1); }
void PageViewer::lastPage() { gotoPage(pageCount()); }

void PageViewer::showPlace(int absolutePageNo, const QRectF& placeMm, Placement placement)
{
    const int count = pageCount();
    if (count == 0)
        return;
    const int index = std::clamp(absolutePageNo, 1, count) - 1;
    const double s = scale();
    const int margin = 40;
    {
        const ScopedFlag navigating(d->navigating);
        d->page = index;
        const int top = topValue(index) + d->deadSpace + int(placeMm.top() * s);
        const int bottom = topValue(index) + d->deadSpace + int(std::ceil(placeMm.bottom() * s));
        // Unless Placement::Top is asked for, a place already visible with 40 pixels to spare does
        // not move. Otherwise, in a view 600 high, a place of 30 pixels lands 200 down, and one of
        // 550, too tall with both margins, starts 40 down.
        QScrollBar* v = verticalScrollBar();
        const int height = viewport()->height();
        if (placement == Placement::Top)
            setVerticalValue(top - std::min(margin, d->deadSpace + int(placeMm.top() * s)));
        else if (top - margin < v->value() || bottom + margin > v->value() + height)
            setVerticalValue(bottom - top + 2 * margin > height ? top - margin : top - height / 3);
        const QRect page = pageRect(index);
        const int left = page.left() + int(placeMm.left() * s);
        const int right = page.left() + int(std::ceil(placeMm.right() * s));
        // To the right the smaller shift wins, so a wide place keeps its start in view: in a view
        // 800 wide, one from 700 to 1700 moves by 660, not 940, and starts at 40.
        QScrollBar* h = horizontalScrollBar();
        if (left < margin)
            h->setValue(h->value() + left - margin);
        else if (right > viewport()->width() - margin)
            h->setValue(h->value() + std::min(left - margin, right - viewport()->width() + margin));
    }
    viewport()->update();
    emit pageChanged(d->page + 1);
    setStatus(this, d->status, tr("Página %1 de %2").arg(d->page + 1).arg(count));
}

void PageViewer::setZoomMode(ZoomMode mode)
{
    // The place within the current page stays in view.
    const int slot = std::max(1, slotHeight());
    // A fraction of the slot, since its height changes with the mode: 250 of 1000 pixels is 0.25
    // and becomes 500 when the slot grows to 2000. It is taken before d->mode changes.
    const double within = double(verticalScrollBar()->value() - topValue(d->page)) / slot;
    d->mode = mode;
    updateScrollBars();
    const ScopedFlag navigating(d->navigating);
    setVerticalValue(topValue(d->page) + int(within * slotHeight()));
    viewport()->update();
}
PageViewer::ZoomMode PageViewer::zoomMode() const { return d->mode; }

void PageViewer::setZoomPercentage(int percent)
{
    d->percent = std::clamp(percent, 1, 1000);
    setZoomMode(d->mode);
}
int PageViewer::zoomPercentage() const { return d->percent; }

QList<int> PageViewer::zoomSteps() { return {10, 25, 50, 75, 100, 150}; }

double PageViewer::scale() const
{
    // Without a page size A4 stands in, which also keeps the divisions below from meeting zero.
    const QSizeF page = d->doc && !d->doc->pageSize.isEmpty() ? d->doc->pageSize : QSizeF(210, 297);
    const QSize area = viewport()->size() - QSize(2 * d->deadSpace, 2 * d->deadSpace);
    const double byWidth = std::max(1, area.width()) / page.width();
    switch (d->mode) {
    case PageWidth:
        return byWidth;
    case WholePage:
        return std::min(byWidth, std::max(1, area.height()) / page.height());
    case Percentage:
        break;
    }
    // At 96 dots per inch, 100 percent gives about 3.78 pixels per millimetre, so 210 mm take some
    // 794 pixels.
    return d->percent / 100.0 * logicalDpiX() / 25.4;
}

void PageViewer::zoomBy(int wheelSteps, const QPoint& at)
{
    const double dotsPerMm = logicalDpiX() / 25.4;
    // Starts from the scale on screen, not from d->percent, which the fitting modes leave unused.
    const int current = int(std::lround(scale() / dotsPerMm * 100));
    const QList<int> steps = zoomSteps();
    // From 60, two steps up give 75 and then 100, two down 50 and then 25; past either end of the
    // list the value stays.
    int next = current;
    for (int n = 0; n < std::abs(wheelSteps); ++n) {
        if (wheelSteps > 0) {
            const auto it = std::find_if(steps.begin(), steps.end(), [&](int s) { return s > next; });
            next = it == steps.end() ? next : *it;
        } else {
            const auto it = std::find_if(steps.rbegin(), steps.rend(), [&](int s) { return s < next; });
            next = it == steps.rend() ? next : *it;
        }
    }
    if (next == current && d->mode == Percentage)
        return;
    // The point under the mouse stays under it.
    const QPoint content(at.x() + horizontalScrollBar()->value(), at.y() + verticalScrollBar()->value());
    // Read before percent and mode change, as scale() depends on both.
    const double before = scale();
    d->percent = next;
    d->mode = Percentage;
    updateScrollBars();
    const double ratio = scale() / before;
    {
        const ScopedFlag navigating(d->navigating);
        // With the bar at 200 and the mouse at 100, content point 300 moves to 600 at ratio 2, so
        // the bar goes to 500.
        verticalScrollBar()->setValue(int(content.y() * ratio) - at.y());
        horizontalScrollBar()->setValue(int(content.x() * ratio) - at.x());
    }
    followScroll();
    viewport()->update();
    emit zoomChanged();
}

bool PageViewer::print()
{
    // Finished pages are printed as they are; after a cancelled run the bound report goes to
    // printReport() instead, not the partial pages.
    if (d->doc && d->produced && pageCount() > 0)
        return printPages(*d->doc, this);
    if (!d->report)
        return false;
    return printReport(*d->report, this, d->scope);
}

int PageViewer::singleStep() const { return verticalScrollBar()->singleStep(); }
void PageViewer::scrollUp(int steps) { verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * singleStep()); }
void PageViewer::scrollDown(int steps) { verticalScrollBar()->setValue(verticalScrollBar()->value() + steps * singleStep()); }
void PageViewer::scrollLeft(int steps)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - steps * horizontalScrollBar()->singleStep());
}
void PageViewer::scrollRight(int steps)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + steps * horizontalScrollBar()->singleStep());
}
void PageViewer::scrollToTop()
{
    const ScopedFlag navigating(d->navigating);
    setVerticalValue(topValue(d->page));
}
void PageViewer::scrollToBottom()
{
    const ScopedFlag navigating(d->navigating);
    setVerticalValue(bottomValue(d->page));
}
bool PageViewer::atTop() const
{
    // The bar may end before the page's top can be reached: with the top at 900 and the maximum at
    // 700, 700 counts as the top.
    return verticalScrollBar()->value() <= std::min(topValue(d->page), verticalScrollBar()->maximum());
}
bool PageViewer::atBottom() const
{
    return verticalScrollBar()->value() >= std::min(bottomValue(d->page), verticalScrollBar()->maximum());
}

void PageViewer::setHighlightProvider(HighlightProvider provider)
{
    d->highlights = std::move(provider);
    viewport()->update();
}

void PageViewer::updateHighlights() { viewport()->update(); }

void PageViewer::setBackgroundColor(const QColor& color) { d->background = color; viewport()->update(); }
QColor PageViewer::backgroundColor() const { return d->background; }
// A new paper colour drops d->images as well, while a new background colour only repaints.
void PageViewer::setPageColor(const QColor& color) { d->paper = color; d->images.clear(); viewport()->update(); }
QColor PageViewer::pageColor() const { return d->paper; }
void PageViewer::setDeadSpace(int pixels) { d->deadSpace = std::max(0, pixels); updateScrollBars(); viewport()->update(); }
int PageViewer::deadSpace() const { return d->deadSpace; }
QString PageViewer::statusText() const { return d->status; }

} // namespace r08::platform::report
