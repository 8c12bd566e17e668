#include "platform/report/PdfContent_p.h"

#include "platform/report/PdfFonts_p.h"
#include "platform/report/PdfObjects_p.h"
#include "platform/report/TextMetrics.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace r08::platform::report::pdf {

namespace {

// The painter truncates a text's origin to a grid of 1/64 reference pixel;
// the PDF does the same, so that both put every glyph on the same device
// pixel.
double onTextGrid(double mm)
{
    constexpr double kSteps = 64 * kRefPixelsPerMm;
    return std::floor(mm * kSteps) / kSteps;
}

void colour(QByteArray& out, const QColor& c, const char* op)
{
    num(out, c.redF());
    num(out, c.greenF());
    num(out, c.blueF());
    out += op;
    out += '\n';
}

} // namespace

int ImageSet::object(ObjectFile& file, const QImage& source)
{
    auto it = m_objects.constFind(source.cacheKey());
    if (it != m_objects.cend())
        return *it;
    const bool alpha = source.hasAlphaChannel();
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    QByteArray pixels;
    pixels.reserve(qsizetype(w) * h * 3);
    for (int y = 0; y < h; ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(w) * 3);
    const QByteArray size = " /Width " + QByteArray::number(w) + " /Height " + QByteArray::number(h)
        + " /BitsPerComponent 8";
    QByteArray mask;
    if (alpha) {
        const QImage a = source.convertToFormat(QImage::Format_Alpha8);
        QByteArray values;
        values.reserve(qsizetype(w) * h);
        for (int y = 0; y < h; ++y)
            values.append(reinterpret_cast<const char*>(a.constScanLine(y)), w);
        if (values.count(char(0xff)) != values.size()) {
            const int m = file.newObject();
            file.stream(m, " /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, values);
            mask = " /SMask " + ref(m);
        }
    }
    const int object = file.newObject();
    file.stream(object, " /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size + mask, pixels);
    m_objects.insert(source.cacheKey(), object);
    return object;
}

QByteArray ImageSet::resources() const
{
    QByteArray images;
    for (const int object : m_objects)
        images += " /Im" + QByteArray::number(object) + ' ' + ref(object);
    return images;
}

PageContent::PageContent(ObjectFile& file, FontSet& fonts, ImageSet& images)
    : m_file(file), m_fonts(fonts), m_images(images)
{
    m_out.reserve(1 << 20);
}

const QByteArray& PageContent::write(const Document& document, const Page& page, double heightPt)
{
    m_out.resize(0);  // keeps the room the pages so far needed
    // Millimetres from the top-left corner, as in the page model; bevelled
    // corners and flat line ends, as the painter draws them.
    const QByteArray scale = QByteArray::number(kPtPerMm, 'f', 8);
    m_out += scale + " 0 0 -" + scale + " 0 ";
    num(m_out, heightPt);
    m_out += "cm 2 j\n";
    m_inText = false;
    forgetState();
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Kind::Text: text(document, p); break;
        case Primitive::Kind::Rect: rect(p); break;
        case Primitive::Kind::Line: line(p); break;
        case Primitive::Kind::Image: image(p); break;
        case Primitive::Kind::Mark: break;
        }
    }
    endText();
    return m_out;
}

void PageContent::forgetState()
{
    m_font = nullptr;
    m_fill = m_stroke = QColor();
    m_lineWidth = -1;
}

void PageContent::endText()
{
    if (std::exchange(m_inText, false))
        m_out += "ET\n";
}

void PageContent::box(const QRectF& r)
{
    num(m_out, r.left());
    num(m_out, r.top());
    num(m_out, r.width());
    num(m_out, r.height());
    m_out += "re ";
}

void PageContent::setFill(const QColor& c)
{
    if (c != m_fill)
        colour(m_out, m_fill = c, "rg");
}

void PageContent::setStroke(const QColor& c, double width)
{
    if (c != m_stroke)
        colour(m_out, m_stroke = c, "RG");
    if (width != m_lineWidth) {
        num(m_out, m_lineWidth = width);
        m_out += "w\n";
    }
}

void PageContent::text(const Document& document, const Primitive& p)
{
    if (p.font < 0 || p.font >= int(document.fonts.size()) || p.text.isEmpty())
        return;
    Style& s = m_fonts.style(document, p.font);
    if (p.clip) {
        endText();
        m_out += "q ";
        box(p.rect);
        m_out += "W n\n";
    }
    setFill(p.color);
    if (!m_inText) {
        m_out += "BT\n";
        m_inText = true;
    }
    setFont(s);
    double y = p.rect.top() + s.ascent;
    if (!p.text.contains(u'\n')) {
        textLine(s, p, p.text, p.advance, y);
    } else {
        for (const QString& line : p.text.split(u'\n')) {
            textLine(s, p, line, -1, y);
            y += s.lineHeight;
        }
    }
    if (p.clip) {
        endText();
        m_out += "Q\n";
        // What the clip's state held is back as it was before it.
        forgetState();
    }
}

void PageContent::setFont(Style& s)
{
    if (m_font == &s)
        return;
    m_font = &s;
    m_out += '/' + s.resource + ' ';
    num(m_out, s.size, 7);
    m_out += "Tf\n";
}

// Where a line of `advance` millimetres starts in its box.
static double lineLeft(const Primitive& p, double advance)
{
    if (p.align == HAlign::Right)
        return p.rect.right() - advance;
    if (p.align == HAlign::Center)
        return p.rect.left() + (p.rect.width() - advance) / 2;
    return p.rect.left();
}

// A line of text at its baseline; `advance` its width when known (-1: not).
// The characters of the style's face side by side as one string; anything
// else shaped as the painter shapes it.
void PageContent::textLine(Style& s, const Primitive& p, const QString& line, double advance, double baseline)
{
    const qsizetype mark = m_out.size();
    m_out += "1 0 0 -1 ";
    // Finer than the rest: a text's glyphs are then where the painter's own
    // PDF put them, to the millionth of a point.
    num(m_out, onTextGrid(lineLeft(p, advance < 0 ? m_fonts.width(s, line) : advance)), 7);
    num(m_out, onTextGrid(baseline), 7);
    m_out += "Tm ";
    if (m_fonts.text(m_out, s, line))
        return;
    m_out.truncate(mark);
    shapedLine(s, p, line, advance, baseline);
}

// A line the style's face cannot set alone: laid out by Qt as the painter lays
// it out (characters the face lacks from the fallback faces, right-to-left
// runs in reading order, glyphs joined and placed by shaping), each glyph at
// its place in the face Qt chose. The characters themselves go beside the
// glyphs as the line's actual text, so that extraction and search get them
// back in logical order whatever glyphs stand for them.
void PageContent::shapedLine(Style& s, const Primitive& p, const QString& line, double advance, double baseline)
{
    QTextLayout layout(line, s.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine laid = layout.createLine();
    layout.endLayout();
    if (!laid.isValid())
        return;
    constexpr double k = kRefPixelsPerMm;
    const double left = lineLeft(p, advance < 0 ? laid.naturalTextWidth() / k : advance);
    const QList<uint> characters = line.toUcs4();
    m_out += "/Span << /ActualText " + hexUtf16(line) + " >> BDC\n";
    for (const QGlyphRun& run : layout.glyphRuns()) {
        Style& face = m_fonts.fallback(s, run.rawFont());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
            const double x = left + at[i].x() / k, y = baseline + (at[i].y() - laid.ascent()) / k;
            if (glyphs[i] == 0) {
                replacementMark(s, x, y);
                continue;
            }
            // The character a glyph stands for when the face maps it so.
            char32_t u = Face::kShaped;
            for (const uint c : characters)
                if (face.face->glyph(c) == glyphs[i]) {
                    u = c;
                    break;
                }
            setFont(face);
            m_out += "1 0 0 -1 ";
            num(m_out, onTextGrid(x), 7);
            num(m_out, onTextGrid(y), 7);
            m_out += "Tm ";
            m_fonts.glyph(m_out, face, glyphs[i], u);
        }
    }
    m_out += "EMC\n";
}

// For a character no face can draw: U+FFFD in the style's face or in the
// fallback one, so that something always shows where a character was.
void PageContent::replacementMark(Style& s, double x, double baseline)
{
    constexpr char32_t kReplacement = 0xfffd;
    Style* mark = &s;
    if (s.face->glyph(kReplacement) == 0) {
        QFont font(QStringLiteral("Unifont"));
        font.setPixelSize(s.font.pixelSize());
        font.setHintingPreference(QFont::PreferNoHinting);
        mark = &m_fonts.fallback(s, QRawFont::fromFont(font));
    }
    const unsigned g = mark->face->glyph(kReplacement);
    setFont(*mark);
    m_out += "1 0 0 -1 ";
    num(m_out, onTextGrid(x), 7);
    num(m_out, onTextGrid(baseline), 7);
    m_out += "Tm ";
    m_fonts.glyph(m_out, *mark, g, kReplacement);
}

void PageContent::rect(const Primitive& p)
{
    if (!p.fill.isValid() && !p.pen.isValid())
        return;
    endText();
    if (p.fill.isValid())
        setFill(p.fill);
    if (p.pen.isValid())
        setStroke(p.pen, p.penWidth);
    box(p.rect);
    m_out += p.fill.isValid() ? (p.pen.isValid() ? "B\n" : "f\n") : "S\n";
}

void PageContent::line(const Primitive& p)
{
    endText();
    setStroke(p.color, p.penWidth);
    num(m_out, p.rect.left());
    num(m_out, p.rect.top());
    m_out += "m ";
    num(m_out, p.rect.right());
    num(m_out, p.rect.bottom());
    m_out += "l S\n";
}

void PageContent::image(const Primitive& p)
{
    if (p.image.isNull())
        return;
    endText();
    const int object = m_images.object(m_file, p.image);
    m_out += "q ";
    num(m_out, p.rect.width());
    m_out += "0 0 ";
    num(m_out, -p.rect.height());
    num(m_out, p.rect.left());
    num(m_out, p.rect.bottom());
    m_out += "cm /Im" + QByteArray::number(object) + " Do Q\n";
}

} // namespace r08::platform::report::pdf
