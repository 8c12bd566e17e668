#pragma once

#include "platform/report/Engine.h"
#include "platform/report/Page.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace r08::report {

// Draws the pages of a document on any painter. Fonts are built once.
class Renderer {
public:
    explicit Renderer(const Document& document);
    ~Renderer();

    // Draws page `index` (0-based) with its top-left corner at the painter's
    // origin, at `pixelsPerMm` device pixels per millimetre.
    void draw(QPainter& painter, int index, double pixelsPerMm) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A page as an image, e.g. for the screen at any zoom.
QImage pageImage(const Document& document, int index, double pixelsPerMm, const QColor& paper = Qt::white);

// Writes all pages to a PDF file (fonts embedded, document name as its title).
// Throws r08::Error when the file cannot be written.
void writePdf(const Document& document, const QString& fileName);

// Produces a report and writes its PDF; false when cancelled through progress.
bool exportPdf(Report& report, const QString& fileName, const Progress& progress = {});

// Sends the pages to a printer already set up (page range and copies as the
// printer holds them), with a cancel dialog when a parent window is given.
// Returns false when cancelled or when the printer failed.
bool printDocument(const Document& document, QPrinter& printer, QWidget* parent = nullptr);

// Sets a printer to the report's paper, orientation, full page and document name.
void setUpPrinter(QPrinter& printer, const Document& document);
void setUpPrinter(QPrinter& printer, const Report& report);

// The print dialog first, then the production of the pages (with progress),
// then the pages to the printer. Returns false when the user cancelled.
bool printReport(Report& report, QWidget* parent = nullptr);

} // namespace r08::report
