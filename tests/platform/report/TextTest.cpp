// Texts in their boxes: lines broken to the width, and a text too wide for
// its box set smaller or cut at the box, on the page and when drawn.
#include "ReportFixtures.h"

#include "platform/report/Renderer.h"
#include "platform/report/TextMetrics.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QRandomGenerator>

using namespace r08::platform::report;
using namespace r08::testing;

namespace {

constexpr double kTol = 1e-3;

double widthOf(const QFontMetricsF& fm, const QString& text) { return fm.horizontalAdvance(text) / kRefPixelsPerMm; }

// The plain definition of the line breaking: every character or word tried
// against the measure of the whole line so far.
QStringList referenceWrap(const QFontMetricsF& fm, const QString& text, double width, Wrap mode)
{
    QStringList out;
    for (const QString& para : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n')) {
        if (widthOf(fm, para) <= width) {
            out << para;
            continue;
        }
        QString line;
        auto breakChars = [&](const QString& piece) {
            bool broken = false;
            for (QChar c : piece) {
                if (!line.isEmpty() && widthOf(fm, line + c) > width) {
                    out << line;
                    line.clear();
                    broken = true;
                }
                if (broken && line.isEmpty() && c == u' ')
                    continue;
                line += c;
            }
        };
        if (mode == Wrap::AnyCharacter) {
            breakChars(para);
        } else {
            for (const QString& w : para.split(u' ')) {
                const QString candidate = line.isEmpty() ? w : line + u' ' + w;
                if (widthOf(fm, candidate) <= width) {
                    line = candidate;
                    continue;
                }
                if (!line.isEmpty()) {
                    out << line;
                    line.clear();
                }
                if (widthOf(fm, w) <= width)
                    line = w;
                else
                    breakChars(w);
            }
        }
        out << line;
    }
    return out;
}

QString randomText(QRandomGenerator& random)
{
    // Latin, and now and then a combining accent or a Greek letter, which
    // shaping may set otherwise than their characters alone.
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzçãéíóúâêôàüWMIil,.-0123456789");
    static const QString others = QStringLiteral("\u0301\u0303αβγΩ");
    QString text;
    const int words = random.bounded(0, 25);
    for (int w = 0; w < words; ++w) {
        // Mostly short words, some longer than any box here, now and then a
        // second blank or a line break.
        const int length = random.bounded(10) == 0 ? random.bounded(20, 90) : random.bounded(1, 12);
        for (int i = 0; i < length; ++i) {
            if (random.bounded(40) == 0)
                text += others[random.bounded(int(others.size()))];
            else
                text += letters[random.bounded(int(letters.size()))];
        }
        const int gap = random.bounded(12);
        text += gap == 0 ? QStringLiteral("  ") : gap == 1 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return random.bounded(4) == 0 ? text.trimmed() : text;
}

} // namespace

TEST(Text, LinesAreTheGreedyFillOfTheTextsMeasure)
{
    TextMetrics metrics;
    QRandomGenerator random(7);
    for (const double points : {7.0, 8.0}) {
        Font font;
        font.pointSize = points;
        const int index = metrics.fontIndex(font);
        const QFontMetricsF fm(referenceFont(font));
        for (int i = 0; i < 200; ++i) {
            const QString text = randomText(random);
            const double width = random.bounded(30, 700) / 10.0;
            for (const Wrap mode : {Wrap::Words, Wrap::AnyCharacter}) {
                ASSERT_EQ(metrics.wrap(index, text, width, mode), referenceWrap(fm, text, width, mode))
                    << "width " << width << " mode " << int(mode) << " text \"" << text.toStdString() << "\"";
            }
            // And a text's width is its measure, from the characters' advances or not.
            ASSERT_NEAR(metrics.advance(index, text), widthOf(fm, text), 1e-9) << text.toStdString();
        }
    }
}

TEST(Text, AMillionCharacterWordIsBrokenInLinearTime)
{
    // Cut into full lines, whatever the mode (measured whole, a word this long
    // overflows Qt's fixed-point advance and once came out as one line). The
    // time is only a guard against a fill that costs the line's length per
    // character; the fill takes some tens of milliseconds (bench_report_engine).
    QString word;
    word.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        word += QChar(u'0' + (i * 7) % 10);
    Font font;
    font.pointSize = 7;
    const QFontMetricsF fm(referenceFont(font));
    for (const Wrap mode : {Wrap::Words, Wrap::AnyCharacter}) {
        const double width = 97.543;
        SCOPED_TRACE(int(mode));
        TextMetrics metrics;
        QElapsedTimer timer;
        timer.start();
        const QStringList lines = metrics.wrap(metrics.fontIndex(font), word, width, mode);
        EXPECT_LT(timer.elapsed(), 10000);
        ASSERT_GT(lines.size(), 10000);
        EXPECT_EQ(lines.join(QString()), word);
        for (int i = 0; i < lines.size(); ++i) {
            ASSERT_LE(widthOf(fm, lines[i]), width) << i;
            if (i + 1 < lines.size()) {
                ASSERT_GT(widthOf(fm, lines[i] + lines[i + 1][0]), width) << "line " << i << " not full";
            }
        }
    }

    // Laid out in a box of one line: the box cuts what it cannot hold.
    const double width = 13.228;
    MemoryPipeline data({QStringLiteral("T")}, {{word}});
    Report report(QStringLiteral("r"), &data);
    auto& memo = report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(4))
                     .add<DBText>(QStringLiteral("memo"), Box{0, 0, mm(width), mm(3)}, &data, QStringLiteral("T"));
    memo.font = font;
    memo.wrap = Wrap::AnyCharacter;
    QElapsedTimer timer;
    timer.start();
    const auto doc = produce(report);
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(doc->pages.size(), 1u);
    const Primitive* p = doc->pages[0].find(QStringLiteral("memo"));
    ASSERT_TRUE(p);
    EXPECT_EQ(QString(p->text).remove(u'\n'), word);
    EXPECT_TRUE(p->clip);
    EXPECT_NEAR(p->rect.height(), 3, kTol);
    EXPECT_NEAR(p->rect.width(), width, kTol);
}

TEST(Text, ATextWiderThanItsBoxIsSetSmallerDownToItsFloorThenCut)
{
    struct Case {
        const char* text;
        double minPointSize;
        HAlign align;
        double pointSize;  // as printed
        bool fits;         // at that size
        bool cut;
        HAlign printedAlign;
        bool label = false;
    } cases[] = {
        {"12,35", 5, HAlign::Center, 7, true, false, HAlign::Center},
        {"12,35,7,44,10", 5, HAlign::Center, 6, true, false, HAlign::Center},
        {"12,35,7,44,101,23", 5, HAlign::Center, 5, false, true, HAlign::Left},       // not even at 5 pt
        {"Câmara de Resfriamento", 0, HAlign::Right, 7, false, true, HAlign::Left},   // never smaller
        {"Câmara de Resfriamento", 7, HAlign::Center, 7, false, true, HAlign::Left},  // floor at its size
        // A caption is drawn whole, set smaller only when it may be.
        {"Câmara de Resfriamento", 0, HAlign::Center, 7, false, false, HAlign::Center, true},
        {"Habilitações", 5, HAlign::Center, 6.5, true, false, HAlign::Center, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryPipeline data({QStringLiteral("T")}, {{QString::fromUtf8(c.text)}});
        Report report(QStringLiteral("r"), &data);
        Band& row = report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(2.91));
        const Box box{mm(10), 0, mm(13.228), mm(2.91)};
        TextElement& field = c.label
            ? static_cast<TextElement&>(row.add<Label>(QStringLiteral("cell"), box, QString::fromUtf8(c.text)))
            : row.add<DBText>(QStringLiteral("cell"), box, &data, QStringLiteral("T"));
        field.font.pointSize = 7;
        field.minPointSize = c.minPointSize;
        field.align = c.align;
        const auto doc = produce(report);
        const Primitive* p = doc->pages[0].find(QStringLiteral("cell"));
        ASSERT_TRUE(p);
        const Font& printed = doc->fonts[p->font];
        EXPECT_DOUBLE_EQ(printed.pointSize, c.pointSize);
        EXPECT_EQ(p->clip, c.cut);
        EXPECT_EQ(p->align, c.printedAlign);
        const QFontMetricsF fm(referenceFont(printed));
        EXPECT_NEAR(p->advance, widthOf(fm, p->text), kTol);
        EXPECT_EQ(p->advance <= 13.228, c.fits);
        // The box is the element's; a smaller font keeps the design baseline.
        EXPECT_NEAR(p->rect.left(), 6.35 + 10, kTol);
        EXPECT_NEAR(p->rect.width(), 13.228, kTol);
        Font design = printed;
        design.pointSize = 7;
        const double baseline = 6.35 + QFontMetricsF(referenceFont(design)).ascent() / kRefPixelsPerMm;
        EXPECT_NEAR(p->rect.top() + fm.ascent() / kRefPixelsPerMm, baseline, kTol);
    }
}

TEST(Text, NothingOfACutTextIsDrawnOutsideItsBox)
{
    // Long texts in a row of boxes, each aligned its own way, on a page
    // drawn at 20 pixels per millimetre: no ink between or beside the boxes.
    MemoryPipeline data({QStringLiteral("T")}, {{QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")}});
    Report report(QStringLiteral("r"), &data);
    Band& row = report.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(6));
    const HAlign aligns[] = {HAlign::Left, HAlign::Center, HAlign::Right};
    for (int i = 0; i < 3; ++i) {
        auto& t = row.add<DBText>(QStringLiteral("cell%1").arg(i), Box{mm(20 + 40 * i), mm(1), mm(20), mm(4)}, &data,
                                  QStringLiteral("T"));
        t.align = aligns[i];
    }
    const auto doc = produce(report);
    constexpr double kPx = 20;
    const QImage page = pageImage(*doc, 0, kPx);
    const auto ink = [&](double fromMm, double toMm) {
        int dark = 0;
        for (int y = int(6.35 * kPx); y < int((6.35 + 6) * kPx); ++y)
            for (int x = int(fromMm * kPx); x < int(toMm * kPx); ++x)
                dark += qGray(page.pixel(x, y)) < 200;
        return dark;
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double left = 6.35 + 20 + 40 * i;
        EXPECT_GT(ink(left, left + 20), 100) << "the box shows its text";
        EXPECT_EQ(ink(left - 19.9, left - 0.1), 0);
        EXPECT_EQ(ink(left + 20.1, left + 39.9), 0);
    }
}
