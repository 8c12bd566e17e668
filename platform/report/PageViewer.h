#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <memory>

namespace r08::platform::report {

class Report;
struct Document;

// On-screen view of a report's pages: produces the pages of the bound report,
// shows one page at a time at the chosen zoom, navigates, scrolls and prints.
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

    // Lays out all pages of the bound report. Shows progress through the status
    // text and keeps the window alive while it runs; cancelProduction() stops it
    // (the pages made so far stay viewable). Failures of the report's own events
    // propagate as r08::Error. Returns false when cancelled.
    bool produce();
    void cancelProduction();
    bool isProducing() const;
    bool isProduced() const;
    // The pages produced so far (nullptr before the first production).
    const Document* document() const;

    // Navigation; page numbers are absolute and 1-based. A number outside the
    // pages is clamped to the first or the last page.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int absolutePageNo);
    int absolutePageNo() const;
    int pageCount() const;

    // Zoom. The percentage is kept for the Percentage mode (setting it does not
    // change the mode); 100 % shows the page at its physical size on the screen.
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const;
    void setZoomPercentage(int percent);
    int zoomPercentage() const;
    // Pixels per millimetre at the current zoom.
    double scale() const;

    // Prints the bound report: print dialog first, then the pages with a cancel
    // dialog. Produces the report first when it was not produced yet. Returns
    // false when the dialog was cancelled.
    bool print();

    // Scrolling within the page shown. A small step is singleStep() pixels, a
    // page step is ten small steps.
    void scrollUp(int steps = 1);
    void scrollDown(int steps = 1);
    void scrollLeft(int steps = 1);
    void scrollRight(int steps = 1);
    void scrollToTop();
    void scrollToBottom();
    bool atTop() const;
    bool atBottom() const;
    int singleStep() const;

    // Appearance: the colour around the pages, the page colour and the space in
    // pixels kept around the page.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    void setPageColor(const QColor& color);
    QColor pageColor() const;
    void setDeadSpace(int pixels);
    int deadSpace() const;

    QString statusText() const;

signals:
    void pageChanged(int absolutePageNo);
    void statusChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace r08::platform::report
