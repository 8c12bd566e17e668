#pragma once

#include "platform/report/Engine.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

namespace r08::platform::report {

// On-screen view of a report's pages: produces the pages of the bound report
// (or shows pages made earlier), one below the other at the chosen zoom;
// navigates, scrolls, zooms and prints. One page is the current one: the page
// the navigation went to, or, after the user scrolled, the page that fills
// most of the view.
class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { PageWidth, WholePage, Percentage };
    Q_ENUM(ZoomMode)

    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    // The report is not owned; it must outlive the viewer or be unbound first,
    // and must not be destroyed while a production runs (cancel it first).
    // Binding another report cancels a production under way.
    void setReport(Report* report);
    Report* report() const;

    // Shows pages made earlier (a saved report) instead of producing any: the
    // report is unbound.
    void setDocument(std::shared_ptr<Document> document);
    // What every production of the bound report (for the view or for the
    // printer) does first and last; see ReadScope.
    void setReadScope(ReadScope scope);

    // Lays out all pages of the bound report. Shows progress through the status
    // text and keeps the window alive while it runs; cancelProduction() stops it
    // (the pages made so far stay viewable). Failures of the report's own events
    // and of the read scope's end propagate as r08::Error (the pages are then
    // not produced). Returns false when cancelled or when the scope's begin
    // found nothing to produce.
    bool produce();
    void cancelProduction();
    bool isProducing() const;
    // All pages are there: produced, or shown from a complete document.
    bool isProduced() const;
    // The pages produced so far (nullptr before the first production).
    const Document* document() const;
    std::shared_ptr<Document> sharedDocument() const;

    // Navigation; page numbers are absolute and 1-based. A number outside the
    // pages is clamped to the first or the last page. Going to another page
    // keeps the place within the page.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int absolutePageNo);
    int absolutePageNo() const;
    int pageCount() const;
    // Makes a place of a page (millimetres from its top-left) visible, with a
    // little room around it, and that page the current one; at the top of the
    // view, or only as far as needed.
    enum class Placement { Top, Nearest };
    void showPlace(int absolutePageNo, const QRectF& placeMm, Placement placement = Placement::Nearest);

    // Zoom. The percentage is kept for the Percentage mode (setting it does not
    // change the mode); 100 % shows the page at its physical size on the screen.
    // Ctrl with the mouse wheel zooms in and out in the steps of zoomSteps().
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const;
    void setZoomPercentage(int percent);
    int zoomPercentage() const;
    static QList<int> zoomSteps();
    // Pixels per millimetre at the current zoom.
    double scale() const;

    // Prints the pages: print dialog first, then the pages with a cancel
    // dialog. Pages already all there are printed as shown; otherwise the bound
    // report is produced for the printer. Returns false when the dialog was
    // cancelled or there is nothing to print.
    bool print();

    // Scrolling. The vertical limits are those of the current page: its top
    // shows the space above it, its bottom the space below it. A small step is
    // singleStep() pixels, a page step ten small steps. The mouse wheel
    // scrolls on across pages.
    void scrollUp(int steps = 1);
    void scrollDown(int steps = 1);
    void scrollLeft(int steps = 1);
    void scrollRight(int steps = 1);
    void scrollToTop();
    void scrollToBottom();
    bool atTop() const;
    bool atBottom() const;
    int singleStep() const;

    // Marked places drawn over the pages (text search hits): the provider
    // gives them for a page (0-based) in millimetres; `current` marks the one
    // to stand out.
    struct Highlight {
        QRectF rect;
        bool current = false;
    };
    using HighlightProvider = std::function<QList<Highlight>(int pageIndex)>;
    void setHighlightProvider(HighlightProvider provider);
    // The provider's answers changed.
    void updateHighlights();

    // Appearance: the colour around the pages, the page colour and the space in
    // pixels kept around and between the pages.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    void setPageColor(const QColor& color);
    QColor pageColor() const;
    void setDeadSpace(int pixels);
    int deadSpace() const;

    QString statusText() const;

    // Where page `index` (0-based) stands in the view, in viewport pixels.
    QRect pageRect(int index) const;

signals:
    void pageChanged(int absolutePageNo);
    void statusChanged(const QString& text);
    // Pages came (during a production, a few times a second, and at its end):
    // the document now has `count` pages.
    void pagesAdded(int count);
    // The pages shown were dropped (another report, a new production or another
    // document): whatever was built on them goes too.
    void documentReset();
    // The zoom changed through the wheel.
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    void resetDocument(std::shared_ptr<Document> document);
    int slotHeight() const;
    int topValue(int index) const;
    int bottomValue(int index) const;
    void setVerticalValue(int value);
    void followScroll();
    void zoomBy(int wheelSteps, const QPoint& at);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace r08::platform::report
