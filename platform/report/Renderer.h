#pragma once

#include "platform/report/Page.h"

#include <QColor>
#include <QImage>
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

// A page as an image, e.g. for the screen at any zoom.
QImage pageImage(const Document& document, int index, double pixelsPerMm, const QColor& paper = Qt::white);

} // namespace r08::platform::report
