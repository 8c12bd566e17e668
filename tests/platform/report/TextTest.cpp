// Texts in their boxes: lines broken to the width.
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
        }
    }
}

TEST(Text, AMillionCharacterWordIsBrokenInLinearTime)
{
    // Cut into full lines, whatever the mode. The time is only a guard
    // against a return to the quadratic fill, which took about 20 s here; the
    // fill itself takes a fraction of a second (bench_report_engine).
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
}
