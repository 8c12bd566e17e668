#include "ReportFixtures.h"

#include "platform/report/PdfExport.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/Renderer.h"
#include "platform/report/TextMetrics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

using namespace r08::platform::report;
using namespace r08::testing;

namespace {

Primitive text(const QRectF& rect, const QString& s, int font, HAlign align = HAlign::Left, double advance = 0)
{
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.rect = rect;
    p.text = s;
    p.font = font;
    p.align = align;
    p.advance = advance;
    return p;
}

// One page of every kind of primitive: texts aligned three ways, on two
// lines, bold, coloured and cut at their box; filled and outlined boxes,
// lines and a half-transparent image. Every byte a literal string must escape
// turns up among the glyph numbers of the alphabet line.
Document everyKind()
{
    Document doc;
    doc.name = QStringLiteral("Amostra");
    doc.pageSize = QSizeF(297, 210);
    TextMetrics metrics;
    const int plain = metrics.fontIndex(Font{QStringLiteral("Arial"), 10, false, false});
    const int bold = metrics.fontIndex(Font{QStringLiteral("Arial"), 16, true, false});
    const int small = metrics.fontIndex(Font{QStringLiteral("Arial"), 7, false, true});
    doc.fonts = metrics.fonts();
    Page page;
    page.number = 1;
    const auto add = [&](Primitive p) {
        if (p.kind == Primitive::Kind::Text && !p.text.contains(u'\n'))
            p.advance = metrics.advance(p.font, p.text);
        page.items.push_back(std::move(p));
    };
    add(text({10, 10, 200, 10}, QStringLiteral("Mapeamento de Câmaras de Resfriamento"), bold));
    add(text({10, 30, 270, 6}, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 (x) \\ çãéõ"),
             plain));
    add(text({10, 40, 120, 6}, QStringLiteral("à direita"), plain, HAlign::Right));
    add(text({10, 48, 120, 6}, QStringLiteral("ao centro"), plain, HAlign::Center));
    Primitive twoLines = text({150, 40, 100, 12}, QStringLiteral("primeira linha\nsegunda linha"), small, HAlign::Right);
    add(twoLines);
    Primitive red = text({10, 60, 40, 6}, QStringLiteral("Texto vermelho"), plain);
    red.color = QColor(200, 0, 0);
    add(red);
    Primitive cut = text({10, 70, 25, 6}, QStringLiteral("Cortado na borda da caixa"), plain);
    cut.clip = true;
    add(cut);
    Primitive box;
    box.kind = Primitive::Kind::Rect;
    box.rect = QRectF(150, 70, 60, 30);
    box.fill = QColor(220, 220, 255);
    box.pen = Qt::black;
    box.penWidth = 0.5;
    add(box);
    box.rect = QRectF(220, 70, 40, 30);
    box.fill = QColor();
    box.pen = QColor(0, 128, 0);
    box.penWidth = 1;
    add(box);
    box.rect = QRectF(10, 110, 100, 20);
    box.fill = QColor(60, 60, 60);
    box.pen = QColor();
    add(box);
    Primitive line;
    line.kind = Primitive::Kind::Line;
    line.rect = QRectF(10, 140, 270, 0);
    line.penWidth = 0.75 * 25.4 / 72;
    add(line);
    line.rect = QRectF(10, 145, 100, 40);
    line.color = Qt::blue;
    line.penWidth = 0.8;
    add(line);
    QImage logo(60, 30, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter painter(&logo);
        painter.fillRect(0, 0, 30, 30, QColor(255, 128, 0));
        painter.fillRect(30, 0, 30, 15, QColor(0, 0, 0, 128));
    }
    Primitive image;
    image.kind = Primitive::Kind::Image;
    image.rect = QRectF(150, 120, 60, 30);
    image.image = logo;
    add(image);
    doc.pages.push_back(std::move(page));
    doc.complete = true;
    return doc;
}

QImage grey(const QImage& image) { return image.convertToFormat(QImage::Format_Grayscale8); }

// Of the pixels inked in either of two renderings of one page, the share
// that differs by more than a third of the grey scale from every pixel of the
// other around it. Poppler and the painter set glyphs and edges up to a pixel
// apart; a misplaced, missing or resized item shows.
double mismatch(const QImage& a, const QImage& b)
{
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    const auto unmatched = [&](const QImage& from, const QImage& in, int x, int y) {
        const int v = from.constScanLine(y)[x];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < w && yy < h && std::abs(v - int(in.constScanLine(yy)[xx])) <= 85)
                    return false;
            }
        return true;
    };
    long long differing = 0, ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (std::min(a.constScanLine(y)[x], b.constScanLine(y)[x]) >= 192)
                continue;
            ++ink;
            differing += unmatched(a, b, x, y) || unmatched(b, a, x, y);
        }
    return ink == 0 ? 0.0 : double(differing) / double(ink);
}

} // namespace

// The PDF and the painter draw the same pages: poppler's rendering of each PDF
// page matches the painted page within what antialiasing explains.
TEST(PdfWriter, PagesRasteriseAsThePainterDrawsThem)
{
    ChamberReport r({{30, 45, 25, 60}, {10}}, 2);
    Document report;
    ASSERT_TRUE(produce(r.report, report));
    ASSERT_GE(report.pages.size(), 2u);
    report.pages.resize(2);
    QTemporaryDir dir;
    // Fine enough that the thinnest line here is two pixels wide: below that
    // poppler draws a line a whole pixel dark and the painter a paler one.
    constexpr int dpi = 200;
    for (const auto& [name, doc] : {std::pair{"amostra", everyKind()}, std::pair{"relatorio", report}}) {
        const QString pdf = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        writePdf(doc, pdf);
        for (int i = 0; i < int(doc.pages.size()); ++i) {
            SCOPED_TRACE(std::string(name) + " page " + std::to_string(i + 1));
            const QString prefix = dir.filePath(QStringLiteral("%1-%2").arg(QString::fromLatin1(name)).arg(i + 1));
            programOutput(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(i + 1),
                           QStringLiteral("-l"), QString::number(i + 1), pdf, prefix});
            const QImage fromPdf = grey(QImage(prefix + QStringLiteral(".png")));
            ASSERT_FALSE(fromPdf.isNull());
            const QImage painted = grey(pageImage(doc, i, dpi / 25.4));
            EXPECT_LE(std::abs(fromPdf.width() - painted.width()), 1);
            EXPECT_LE(std::abs(fromPdf.height() - painted.height()), 1);
            EXPECT_LT(mismatch(fromPdf, painted), 0.02);
        }
    }
}

TEST(PdfWriter, FontsAreEmbeddedSubsetsAndTextExtractsAsWritten)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("amostra.pdf"));
    const Document doc = everyKind();
    writePdf(doc, pdf);

    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

    // One subset of each face the page uses (the 16-point bold and the
    // 7-point italic are faces of their own), each with its Unicode map.
    const QStringList fonts = programOutput(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 3) << fonts.join(u'\n').toStdString();
    for (const QString& font : fonts) {
        EXPECT_TRUE(font.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans"))))
            << font.toStdString();
        EXPECT_TRUE(font.contains(QRegularExpression(QStringLiteral("Identity-H +yes +yes +yes"))))
            << font.toStdString();
    }

    const QString text = pdfText(pdf, {QStringLiteral("-raw")});
    for (const Primitive& p : doc.pages[0].items) {
        if (p.kind != Primitive::Kind::Text || p.clip)
            continue;
        for (const QString& line : p.text.split(u'\n'))
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << " not in:\n" << text.toStdString();
    }
}

// Texts in scripts and signs the Liberation faces lack: every character is
// printed (from the fallback face, right-to-left runs in reading order, as the
// painter draws them) and extracted again; a character no face has prints a
// mark, never nothing.
TEST(PdfWriter, EveryCharacterPrintsAndExtracts)
{
    Document doc;
    doc.name = QStringLiteral("Escritas");
    doc.pageSize = QSizeF(210, 297);
    TextMetrics metrics;
    const int plain = metrics.fontIndex(Font{QStringLiteral("Arial"), 12, false, false});
    const int bold = metrics.fontIndex(Font{QStringLiteral("Arial"), 9, true, false});
    doc.fonts = metrics.fonts();
    const QStringList texts = {
        QStringLiteral("Câmara: 2 - 冷藏室二号"),
        QStringLiteral("Θάλαμος ψύξης / Холодильная камера"),
        QStringLiteral("חדר קירור 7"),
        QStringLiteral("غرفة التبريد ٣"),
        QStringLiteral("Lote ★ → ✓ ♥ ≥ 5 ℃ 😀"),
        QStringLiteral("Destino: 한국 / 日本"),
    };
    Page page;
    page.number = 1;
    double top = 10;
    for (const QString& t : texts) {
        for (const HAlign align : {HAlign::Left, HAlign::Right}) {
            Primitive p = text({10, top, 190, 8}, t, align == HAlign::Left ? plain : bold, align);
            p.advance = metrics.advance(p.font, p.text);
            page.items.push_back(p);
            top += 10;
        }
    }
    page.items.push_back(text({10, top, 190, 14}, texts[2] + u'\n' + texts[0], plain, HAlign::Center));
    doc.pages.push_back(page);
    doc.complete = true;

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("escritas.pdf"));
    writePdf(doc, pdf);
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

    const QString extracted = pdfText(pdf, {});
    for (const QString& t : texts)
        for (const uint c : t.toUcs4())
            EXPECT_TRUE(QChar::isSpace(c) || extracted.contains(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1)))
                << "U+" << std::hex << c << " not in:\n" << extracted.toStdString();

    // Drawn as the painter draws it: the same glyphs, in the same order, at
    // the same places.
    constexpr int dpi = 150;
    const QString prefix = dir.filePath(QStringLiteral("escritas"));
    programOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    const QImage fromPdf = grey(QImage(prefix + QStringLiteral(".png")));
    ASSERT_FALSE(fromPdf.isNull());
    EXPECT_LT(mismatch(fromPdf, grey(pageImage(doc, 0, dpi / 25.4))), 0.02);

    // A character of no face at all (a private use one) leaves a mark.
    Document unknown = doc;
    unknown.pages[0].items = {text({10, 10, 50, 10}, QString::fromUcs4(U"\U0010FFFD"), plain)};
    const QString markPdf = dir.filePath(QStringLiteral("marca.pdf"));
    writePdf(unknown, markPdf);
    programOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), markPdf, prefix});
    const QImage mark = grey(QImage(prefix + QStringLiteral(".png")));
    ASSERT_FALSE(mark.isNull());
    int inked = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            inked += mark.constScanLine(y)[x] < 128;
    EXPECT_GT(inked, 10) << "nothing printed for the character";
}

// The export writes each page as it is made and lets it go: the document
// holds the page under way alone, and the file has every page.
TEST(PdfWriter, ExportStreamsPagesAndWritesNothingWhenCancelled)
{
    ChamberReport r({{30, 45, 25, 60, 40, 50, 70}, {10, 90}}, 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    int pages = 0;
    size_t itemsHeldBefore = 0;  // room kept for them included
    ASSERT_TRUE(exportPdf(r.report, pdf, [&](const Document& doc, int done) {
        pages = done;
        for (size_t i = 0; i + 1 < doc.pages.size(); ++i)
            itemsHeldBefore += doc.pages[i].items.capacity();
        EXPECT_FALSE(doc.pages.back().items.empty());
        return true;
    }));
    EXPECT_GE(pages, 4);
    EXPECT_EQ(itemsHeldBefore, 0u);
    const QString info = programOutput(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Página %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Câmara 2")));

    const QString cancelled = dir.filePath(QStringLiteral("cancelled.pdf"));
    EXPECT_FALSE(exportPdf(r.report, cancelled, [](const Document&, int done) { return done < 2; }));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});
}
