#pragma once

#include "platform/report/Page.h"

#include <QByteArray>
#include <QHash>

namespace r08::platform::report::pdf {

class FontSet;
class ObjectFile;
struct Style;

// The images of one PDF, each written once as an image object (with a soft
// mask when it has transparency) however often the pages draw it.
class ImageSet {
public:
    // The object of an image, written when first met.
    int object(ObjectFile& file, const QImage& image);
    // The entries of the resources' XObject dictionary.
    QByteArray resources() const;

private:
    QHash<qint64, int> m_objects;  // by QImage::cacheKey()
};

// Turns a page's primitives into the operators of its content stream, in the
// page model's millimetres from the top-left corner, setting colours, line
// widths and fonts only when they change.
class PageContent {
public:
    PageContent(ObjectFile& file, FontSet& fonts, ImageSet& images);

    // The content of `page`, on paper `heightPt` points high. The bytes stay
    // the writer's until the next call (its room is kept from page to page).
    const QByteArray& write(const Document& document, const Page& page, double heightPt);

private:
    void text(const Document& document, const Primitive& p);
    void textLine(Style& style, const Primitive& p, const QString& line, double advance, double baseline);
    void shapedLine(Style& style, const Primitive& p, const QString& line, double advance, double baseline);
    void replacementMark(Style& style, double x, double baseline);
    void setFont(Style& style);
    void rect(const Primitive& p);
    void line(const Primitive& p);
    void image(const Primitive& p);
    void endText();
    void box(const QRectF& r);
    void setFill(const QColor& c);
    void setStroke(const QColor& c, double width);
    void forgetState();

    ObjectFile& m_file;
    FontSet& m_fonts;
    ImageSet& m_images;
    QByteArray m_out;
    // The graphics state as the operators so far left it.
    bool m_inText = false;
    const void* m_font = nullptr;
    QColor m_fill, m_stroke;
    double m_lineWidth = -1;
};

} // namespace r08::platform::report::pdf
