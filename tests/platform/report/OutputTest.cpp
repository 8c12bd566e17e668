/*
 * Runs report documents through three outputs, PDF, screen image and CSV, and checks what comes
 * out instead of the writers' internals. The PDF tests lay a report out with produce, pass the
 * document to writePdf, and read the file back with command-line tools or as raw bytes. The image
 * test samples single pixels, and the CSV test compares whole lines. Files go into a temporary
 * directory made by each test that writes them, so the tests share no state.
 */
#include "ReportFixtures.h"

#include "platform/Error.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/Renderer.h"
#include "platform/report/Spreadsheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>


using namespace r08::platform::report;
using namespace r08::testing;

namespace {

// A file that cannot be opened reads as empty, so a missing file fails the comparisons below
// instead of stopping the test.
QByteArray contents(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Output, PdfHasThePagesTextEmbeddedFontsAndDocumentName)
{
    ChamberReport r({{30, 45, 25, 60}, {10}}, 2);
    r.report.page.documentName = QStringLiteral("Mapa");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    Document doc;
    ASSERT_TRUE(produce(r.report, doc));
    writePdf(doc, file);

    const QString info = programOutput(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Mapa"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.pages.size()))));
    // A4 landscape in points: 297 mm / 25.4 * 72 = 841.89 and 210 mm gives 595.28. The rounded
    // form is accepted too.
    EXPECT_TRUE(info.contains(QStringLiteral("841.89 x 595.28")) || info.contains(QStringLiteral("842 x 595")))
        << info.toStdString();
    const QString fonts = programOutput(QStringLiteral("pdffonts"), {file});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    // The pattern matches a font row with three "no" columns in a row: not embedded, not a subset,
    // no Unicode map.
    EXPECT_FALSE(fonts.contains(QRegularExpression(QStringLiteral(" no +no +no")))) << fonts.toStdString();
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Câmara 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página %1").arg(doc.pages.size())));

    EXPECT_THROW(writePdf(doc, dir.filePath(QStringLiteral("missing/dir/out.pdf"))), r08::Error);
}

TEST(Output, ScreenImageScalesWithTheZoom)
{
    Report report(QStringLiteral("r"));
    Band& band = report.addBand(Band::Kind::Title, QStringLiteral("t"), mm(40));
    auto& red = band.add<Shape>(QStringLiteral("red"), Box{mm(10), mm(10), mm(20), mm(10)});
    red.fill = Qt::red;
    red.outline = QColor();
    report.addBand(Band::Kind::Detail, QStringLiteral("d"), 0);
    const auto doc = produce(report);
    for (const double scale : {1.0, 4.0}) {
        const QImage image = pageImage(*doc, 0, scale);
        // An A4 page is 210 mm wide and scale is pixels per millimetre, so 4.0 gives 840 pixels.
        EXPECT_EQ(image.width(), int(std::ceil(210 * scale)));
        // Inside the box (margin 6.35 mm + 10 mm), and just outside it.
        EXPECT_EQ(image.pixelColor(int(30 * scale), int(25 * scale)), QColor(Qt::red));
        // The box starts at 16.35 mm, so x = 14 mm is still paper while x = 30 mm is red.
        EXPECT_EQ(image.pixelColor(int(14 * scale), int(25 * scale)), QColor(Qt::white));
    }
}

TEST(Output, PdfReplacesAnEarlierFileOnlyWhenWrittenWhole)
{
    ChamberReport r({{30, 45, 25, 60}, {10}}, 2);
    Document doc;
    ASSERT_TRUE(produce(r.report, doc));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier file");
    earlier.close();

    {
        // The inner block ends the limit's lifetime before the same document is written again
        // below.
        const FileSizeLimit full(4096);
        try {
            writePdf(doc, file);
            ADD_FAILURE() << "a PDF larger than the disk allows was reported written";
        } catch (const r08::Error& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(contents(file), QByteArray("earlier file"));
    // A partial or temporary file left by the failed write would show up here as a second entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});

    writePdf(doc, file);
    EXPECT_TRUE(contents(file).startsWith("%PDF-"));
    EXPECT_TRUE(contents(file).trimmed().endsWith("%%EOF"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});
}

TEST(Output, CsvKeepsEveryTextAsTextNeverAFormula)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.csv");
    // Text starting with =, +, -, @ or a tab gains an apostrophe inside quotes, and inner quotes
    // are doubled. The digits 005344688 become a quoted string formula, which keeps the leading
    // zeros. The number -2.5 gets no apostrophe, unlike the text -2+3.
    const struct {
        QVariant cell;
        const char* field;
    } cases[] = {
        {QStringLiteral("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\""},
        {QStringLiteral("+55 11"), "\"'+55 11\""},
        {QStringLiteral("-2+3"), "\"'-2+3\""},
        {QStringLiteral("@SUM(A1)"), "\"'@SUM(A1)\""},
        {QStringLiteral("\tx"), "\"'\tx\""},
        {QStringLiteral("005344688"), "=\"005344688\""},
        {QStringLiteral("Câmara 1; norte"), "\"Câmara 1; norte\""},
        {QStringLiteral("Câmara 1"), "Câmara 1"},
        {-2.5, "-2,5"},
    };
    SheetTable sheet;
    sheet.headers << "A";
    for (const auto& c : cases)
        sheet.rows.push_back({c.cell});
    writeCsv(sheet, file);
    const QStringList lines = QString::fromUtf8(contents(file)).remove(QChar(0xfeff)).split("\r\n");
    ASSERT_GE(lines.size(), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines.at(int(i) + 1), QString::fromUtf8(cases[i].field)) << cases[i].field;
}
