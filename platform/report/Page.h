#pragma once

#include "platform/report/TextStyle.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace r08::platform::report {

// One thing drawn on a page; lengths in millimetres from the page's top-left.
// A Mark draws nothing: it is where a group or a sub-report that has an outline
// caption starts (element: the group or sub-report, text: the caption).
struct Primitive {
    enum class Kind { Text, Rect, Line, Image, Mark };
    Kind kind = Kind::Text;
    // Text: cut at the edges of rect when drawn; set when the text does not
    // fit its box.
    bool clip = false;
    QRectF rect;
    // Text: lines already broken by the layout, joined by '\n'.
    QString text;
    int font = 0;              // index into Document::fonts
    QColor color = Qt::black;  // text or line colour
    HAlign align = HAlign::Left;
    double advance = 0;        // width of a one-line text
    QColor fill;               // rectangle fill, invalid: none
    QColor pen;                // rectangle outline, invalid: none
    double penWidth = 0;       // millimetres; lines run from rect.topLeft() to rect.bottomRight()
    QImage image;
    // Which element printed it, for which record (position in the element's
    // report pipeline, -1 when none) and in which column of that report.
    QString element;
    int record = -1;
    int column = 0;
    // Mark: how deep its outline node nests (0 outermost).
    int level = 0;
};

struct Page {
    int number = 0;
    std::vector<Primitive> items;

    const Primitive* find(const QString& element) const;
    std::vector<const Primitive*> all(const QString& element) const;
};

// The laid-out pages of a report run, what every device draws.
struct Document {
    QString name;
    QSizeF pageSize;  // millimetres
    std::vector<Font> fonts;
    std::vector<Page> pages;
    bool complete = false;

    int fontIndex(const Font& font);
};

// The layout a paged device needs for pages of this size in millimetres:
// exact paper, orientation from the size, full page, no margins.
QPageLayout pageLayout(const QSizeF& pageMm);

} // namespace r08::platform::report
