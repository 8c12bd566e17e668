#include "platform/report/PageViewer.h"

#include "platform/report/Engine.h"
#include "platform/report/Page.h"
#include "platform/report/PrintJob.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace r08::platform::report {

struct PageViewer::Private {
    Report* report = nullptr;
    std::shared_ptr<Document> doc;
    int page = 0;  // 0-based, the page shown
    ZoomMode mode = PageWidth;
    int percent = 100;
    QColor background = QColor(0x80, 0x80, 0x80);
    QColor paper = Qt::white;
    int deadSpace = 30;
    QString status;
    bool producing = false;
    bool cancel = false;
    bool produced = false;
    QImage cache;
    int cachePage = -1;
    double cacheScale = 0;
};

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
    d->doc.reset();
    d->produced = false;
    d->page = 0;
    d->cachePage = -1;
    updateScrollBars();
    viewport()->update();
}

Report* PageViewer::report() const { return d->report; }
const Document* PageViewer::document() const { return d->doc.get(); }
bool PageViewer::isProducing() const { return d->producing; }
bool PageViewer::isProduced() const { return d->produced; }
void PageViewer::cancelProduction() { d->cancel = true; }

static void setStatus(PageViewer* v, QString& status, const QString& text)
{
    if (status == text)
        return;
    status = text;
    emit v->statusChanged(text);
}

bool PageViewer::produce()
{
    if (!d->report || d->producing)
        return false;
    d->producing = true;
    d->cancel = false;
    d->produced = false;
    // Held here as well: unbinding the report while this runs drops the pages
    // from the view, not from under the production.
    const auto doc = std::make_shared<Document>();
    d->doc = doc;
    d->page = 0;
    d->cachePage = -1;
    setStatus(this, d->status, tr("Gerando o relatório..."));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QElapsedTimer tick;
    tick.start();
    bool done = false;
    try {
        Production production(*d->report, *doc);
        int pages = 0;
        while (!d->cancel && production.nextPage()) {
            ++pages;
            if (pages == 1) {
                updateScrollBars();
                viewport()->update();
            }
            // Show the first page at once, then progress a few times a second.
            if (pages == 1 || tick.elapsed() > 150) {
                tick.restart();
                setStatus(this, d->status, tr("Gerando página %1...").arg(pages));
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        }
        done = doc->complete;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        d->producing = false;
        setStatus(this, d->status, tr("Erro ao gerar o relatório."));
        updateScrollBars();
        viewport()->update();
        throw;
    }
    QApplication::restoreOverrideCursor();
    d->producing = false;
    if (d->doc != doc)
        return false;
    d->produced = done;
    updateScrollBars();
    scrollToTop();
    viewport()->update();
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
    d->page = target;
    updateScrollBars();
    viewport()->update();
    // Always notify: a caller that asked for a page outside the report learns
    // which page is shown.
    emit pageChanged(d->page + 1);
    if (changed || !d->producing)
        setStatus(this, d->status, tr("Página %1 de %2").arg(d->page + 1).arg(count));
}

void PageViewer::firstPage() { gotoPage(1); scrollToTop(); }
void PageViewer::priorPage() { gotoPage(absolutePageNo() - 1); }
void PageViewer::nextPage() { gotoPage(absolutePageNo() + 1); }
void PageViewer::lastPage() { gotoPage(pageCount()); }

void PageViewer::setZoomMode(ZoomMode mode)
{
    d->mode = mode;
    updateScrollBars();
    viewport()->update();
}
PageViewer::ZoomMode PageViewer::zoomMode() const { return d->mode; }

void PageViewer::setZoomPercentage(int percent)
{
    d->percent = std::clamp(percent, 1, 1000);
    updateScrollBars();
    viewport()->update();
}
int PageViewer::zoomPercentage() const { return d->percent; }

double PageViewer::scale() const
{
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
    return d->percent / 100.0 * logicalDpiX() / 25.4;
}

bool PageViewer::print()
{
    if (!d->report)
        return false;
    return printReport(*d->report, this);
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
void PageViewer::scrollToTop() { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); }
void PageViewer::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }
bool PageViewer::atTop() const { return verticalScrollBar()->value() <= verticalScrollBar()->minimum(); }
bool PageViewer::atBottom() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

void PageViewer::setBackgroundColor(const QColor& color) { d->background = color; viewport()->update(); }
QColor PageViewer::backgroundColor() const { return d->background; }
void PageViewer::setPageColor(const QColor& color) { d->paper = color; d->cachePage = -1; viewport()->update(); }
QColor PageViewer::pageColor() const { return d->paper; }
void PageViewer::setDeadSpace(int pixels) { d->deadSpace = std::max(0, pixels); updateScrollBars(); viewport()->update(); }
int PageViewer::deadSpace() const { return d->deadSpace; }
QString PageViewer::statusText() const { return d->status; }

void PageViewer::updateScrollBars()
{
    const QSizeF page = d->doc && !d->doc->pageSize.isEmpty() ? d->doc->pageSize : QSizeF(210, 297);
    const double s = scale();
    const QSize content(int(page.width() * s) + 2 * d->deadSpace, int(page.height() * s) + 2 * d->deadSpace);
    const QSize view = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

void PageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), d->background);
    if (!d->doc || d->page >= pageCount())
        return;
    const double s = scale();
    if (d->cachePage != d->page || d->cacheScale != s || d->cache.isNull()) {
        d->cache = pageImage(*d->doc, d->page, s, d->paper);
        d->cachePage = d->page;
        d->cacheScale = s;
    }
    const int x0 = d->deadSpace - horizontalScrollBar()->value();
    int x = x0;
    if (d->cache.width() + 2 * d->deadSpace < viewport()->width())
        x = (viewport()->width() - d->cache.width()) / 2;
    painter.drawImage(QPoint(x, d->deadSpace - verticalScrollBar()->value()), d->cache);
}

void PageViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageViewer::wheelEvent(QWheelEvent* event)
{
    QAbstractScrollArea::wheelEvent(event);
}

void PageViewer::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace r08::platform::report
