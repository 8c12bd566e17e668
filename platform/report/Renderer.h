#pragma once

#include "platform/report/Page.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace r08::platform::report {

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

// The layout a paged device needs for pages of this size in millimetres:
// exact paper, orientation from the size, full page, no margins.
QPageLayout pageLayout(const QSizeF& pageMm);

// A page as an image, e.g. for the screen at any zoom.
QImage pageImage(const Document& document, int index, double pixelsPerMm, const QColor& paper = Qt::white);

// Writes all pages to a PDF file through PdfWriter (font subsets embedded,
// document name as its title). The file is replaced only once written whole:
// on any failure r08::Error is thrown and an earlier file of that name is left
// as it was.
void writePdf(const Document& document, const QString& fileName);

} // namespace r08::platform::report
