// The printed pages as pictures: a small fixed report of both versions, with
// and without its options, written to PDF, drawn by poppler at a resolution
// where a line of text is about ten pixels high, and compared page by page
// with the pictures in tests/reports/pictures/: pixel by pixel, and area by
// area by the text it holds, so that a blank cell or a missing row fails where
// a few faint pixels would pass. A page that differs leaves its picture and a
// difference picture (differences red, the masked emission time blue) in
// <build>/pictures/. scripts/update-pictures writes new references, to be
// looked at before they are committed.
#include "platform/report/PdfWriter.h"
#include "platform/report/Renderer.h"
#include "platform/report/TextMetrics.h"
#include "tests/reports/ReportRunTest.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace r08;
using r08::platform::report::Document;

namespace {

constexpr int kDpi = 100;
// A pixel differs when one of its channels moves by more than this; a page
// differs when more than kPixels of its pixels do.
constexpr int kChannel = 48;
constexpr int kPixels = 40;
// The page is also cut into squares of kTile pixels (3 mm): a square differs
// when its count of ink pixels (darker than mid-grey) moves by more than
// kInk plus a fifth of the larger count; the glyphs of one short code are
// some tens of them.
constexpr int kTile = 12;
constexpr int kInk = 2;

struct Case {
    const char* name;
    int version;
    bool options;  // "Conforme Para", signatures and the emission date
};

const Case kCases[] = {{"v6-options", 6, true}, {"v6-plain", 6, false}, {"v8-options", 8, true}, {"v8-plain", 8, false}};

QString referenceDir()
{
    return QDir(qEnvironmentVariable("R08_SOURCE_DIR")).filePath(QStringLiteral("tests/reports/pictures"));
}

QString outputDir()
{
    const QString dir = QDir(qEnvironmentVariable("R08_BINARY_DIR")).filePath(QStringLiteral("pictures"));
    QDir().mkpath(dir);
    return dir;
}

// The areas of a page left out of the comparison, in its pixels: the
// emission time, which changes with every run.
std::vector<QRect> maskOf(const platform::report::Page& page)
{
    std::vector<QRect> mask;
    for (const auto* p : page.all(QStringLiteral("ppSystemVariable2"))) {
        const double k = kDpi / 25.4;
        mask.emplace_back(QPoint(int(std::floor(p->rect.left() * k)) - 1, int(std::floor(p->rect.top() * k)) - 1),
                          QPoint(int(std::ceil(p->rect.right() * k)) + 1, int(std::ceil(p->rect.bottom() * k)) + 1));
    }
    return mask;
}

bool masked(const std::vector<QRect>& mask, int x, int y)
{
    return std::any_of(mask.begin(), mask.end(), [&](const QRect& r) { return r.contains(x, y); });
}

bool isInk(QRgb pixel) { return qGray(pixel) < 128; }

struct Difference {
    int pixels = 0;  // pixels that differ, outside the mask
    int tiles = 0;   // squares whose ink differs
    QImage picture;  // the page in grey, differing pixels red, squares outlined, the mask blue

    bool any() const { return pixels > kPixels || tiles > 0; }
};

Difference compare(const QImage& actual, const QImage& reference, const std::vector<QRect>& mask)
{
    Difference d;
    d.picture = QImage(actual.size(), QImage::Format_RGB32);
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const int gray = 191 + qGray(a) / 4;
            if (masked(mask, x, y)) {
                d.picture.setPixel(x, y, qRgb(gray / 2, gray / 2, 255));
                continue;
            }
            const QRgb b = reference.pixel(x, y);
            const bool differs = std::abs(qRed(a) - qRed(b)) > kChannel || std::abs(qGreen(a) - qGreen(b)) > kChannel
                || std::abs(qBlue(a) - qBlue(b)) > kChannel;
            d.pixels += differs;
            d.picture.setPixel(x, y, differs ? qRgb(255, 0, 0) : qRgb(gray, gray, gray));
        }
    }
    for (int top = 0; top < actual.height(); top += kTile) {
        for (int left = 0; left < actual.width(); left += kTile) {
            const QRect tile = QRect(left, top, kTile, kTile).intersected(actual.rect());
            int inkActual = 0;
            int inkReference = 0;
            for (int y = tile.top(); y <= tile.bottom(); ++y) {
                for (int x = tile.left(); x <= tile.right(); ++x) {
                    if (masked(mask, x, y))
                        continue;
                    inkActual += isInk(actual.pixel(x, y));
                    inkReference += isInk(reference.pixel(x, y));
                }
            }
            if (std::abs(inkActual - inkReference) <= kInk + std::max(inkActual, inkReference) / 5)
                continue;
            ++d.tiles;
            for (int x = tile.left(); x <= tile.right(); ++x) {
                d.picture.setPixel(x, tile.top(), qRgb(255, 0, 0));
                d.picture.setPixel(x, tile.bottom(), qRgb(255, 0, 0));
            }
            for (int y = tile.top(); y <= tile.bottom(); ++y) {
                d.picture.setPixel(tile.left(), y, qRgb(255, 0, 0));
                d.picture.setPixel(tile.right(), y, qRgb(255, 0, 0));
            }
        }
    }
    return d;
}

// The picture as it is kept: blank where masked, so that it changes only
// with the page, and in the 256 colours it uses most (each other colour, a
// rare shade at the edge of a glyph, becomes the nearest of them), so that
// the file stays small.
QImage reference(QImage picture, const std::vector<QRect>& mask)
{
    picture = picture.convertToFormat(QImage::Format_RGB32);
    for (const QRect& r : mask)
        for (int y = std::max(0, r.top()); y <= std::min(picture.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(picture.width() - 1, r.right()); ++x)
                picture.setPixel(x, y, qRgb(255, 255, 255));
    QHash<QRgb, int> uses;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++uses[picture.pixel(x, y) | 0xff000000u];
    QList<QPair<int, QRgb>> byUse;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        byUse.append({it.value(), it.key()});
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<QRgb> colours;
    for (const auto& [count, colour] : byUse)
        if (colours.size() < 256)
            colours << colour;
    return picture.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither | Qt::AvoidDither);
}

class Pictures : public r08::testing::ReportRunTest, public ::testing::WithParamInterface<Case> {
protected:
    // Three chambers on line 10: one with a lot longer than a page and a
    // short one, one with a carcass sent to the rendering plant, one with a
    // twenty-digit SISBOV and more anomaly codes than its cell holds.
    void fixture()
    {
        for (int lot = 1; lot <= 4; ++lot)
            s.companyLot(lot);
        for (int i = 1; i <= 45; ++i)
            s.carcassInLot(i, 1, i, 101);
        for (int i = 46; i <= 49; ++i)
            s.carcassInLot(i, 2, i, 101);
        for (int i = 50; i <= 55; ++i)
            s.carcassInLot(i, 3, i, 102, i == 51 ? 2 : 1);
        for (int i = 56; i <= 58; ++i)
            s.carcassInLot(i, 4, i, 110);
        s.db.exec("UPDATE REGISTRO_ABATE SET NUMERO_BRINCO = '12345678901234567890' WHERE ID_REGISTRO_ABATE = 56");
        for (int code = 101; code <= 110; ++code) {
            s.db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", code}, {"CODIGO", code},
                                                    {"SIGLA", QString("M%1").arg(code)},
                                                    {"DESCRICAO", QString("Motivo %1").arg(code)}});
            s.anomaly(56, "A", "CAM", code);
        }
        s.anomaly(3, "A", "CAM", 1);
        s.anomaly(20, "B", "CAM", 2);
        for (int i = 1; i <= 58; ++i)
            s.db.insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", i}, {"BANDA", "B"}, {"ID_DESTINO_ABATE", i % 3 ? 1 : 2}});
        s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 101}, {"DATA_ABATE", r08::testing::Scenario::kDay},
                                                  {"MATURACAO", 1},
                                                  {"DATA_FECHAMENTO_CAMARA",
                                                   QDateTime(r08::testing::Scenario::kDay, QTime(21, 30))}});
    }

    // The case's report as it prints.
    std::unique_ptr<Document> document(const Case& c)
    {
        fixture();
        open(c.version);
        request.showConformePara = c.options;
        request.showSignatures = c.options;
        run->ImprimiDataEmissao = c.options;
        auto doc = produce();
        EXPECT_TRUE(doc->complete);
        return doc;
    }

    // Writes the document to <build>/pictures/<name>.pdf and draws its pages
    // there as <name>-<page>.png; the files of the pages, empty on failure.
    static QStringList draw(const Document& doc, const QString& name)
    {
        const QDir out(outputDir());
        const QString pdf = out.filePath(QString("%1.pdf").arg(name));
        platform::report::writePdf(doc, pdf);
        for (const QFileInfo& old : out.entryInfoList({QString("%1-*.png").arg(name)}, QDir::Files))
            QFile::remove(old.filePath());
        QProcess pdftoppm;
        pdftoppm.start("pdftoppm", {"-r", QString::number(kDpi), "-png", pdf, out.filePath(name)});
        if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
            ADD_FAILURE() << "pdftoppm (poppler-utils): " << pdftoppm.readAllStandardError().toStdString();
            return {};
        }
        QStringList pages;
        for (int page = 1; page <= int(doc.pages.size()); ++page)
            pages << pageFile(out, name, page, int(doc.pages.size()));
        return pages;
    }

    // pdftoppm numbers the pages with as many digits as the last one has.
    static QString pageFile(const QDir& dir, const QString& name, int page, int pages)
    {
        const int digits = int(QString::number(pages).size());
        return dir.filePath(QString("%1-%2.png").arg(name).arg(page, digits, 10, QChar('0')));
    }

    // Draws the document and compares its pages with the case's references;
    // one line for each page that differs (its difference picture left beside it).
    static QStringList differences(const Case& c, const Document& doc, const QString& name)
    {
        const QStringList pages = draw(doc, name);
        if (pages.isEmpty())
            return {QStringLiteral("not drawn")};
        const QDir references(referenceDir());
        QStringList found;
        if (references.entryList({QString("%1-*.png").arg(c.name)}, QDir::Files).size() != pages.size())
            found << QString("%1 pages, other than the references in %2").arg(pages.size()).arg(references.path());
        for (int page = 1; page <= int(pages.size()); ++page) {
            const QImage actual = QImage(pages[page - 1]).convertToFormat(QImage::Format_RGB32);
            const QImage expected = QImage(pageFile(references, c.name, page, int(doc.pages.size())))
                                        .convertToFormat(QImage::Format_RGB32);
            if (actual.isNull() || expected.isNull() || actual.size() != expected.size()) {
                found << QString("page %1: no picture, no reference or another size").arg(page);
                continue;
            }
            const Difference d = compare(actual, expected, maskOf(doc.pages[page - 1]));
            if (d.any()) {
                const QString diff = QString(pages[page - 1]).replace(".png", ".diff.png");
                d.picture.save(diff);
                found << QString("page %1: %2 pixels and %3 squares of text differ; see %4")
                             .arg(page)
                             .arg(d.pixels)
                             .arg(d.tiles)
                             .arg(diff);
            }
        }
        return found;
    }
};

INSTANTIATE_TEST_SUITE_P(Pictures, Pictures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return QString::fromLatin1(info.param.name).remove('-').toStdString();
                         });

TEST_P(Pictures, PrintedPagesLookAsTheirReferences)
{
    const Case& c = GetParam();
    // The report is laid out in Liberation Sans (scripts/setup installs it);
    // another face would change every page.
    ASSERT_EQ(QFontInfo(platform::report::referenceFont(platform::report::Font())).family(),
              QStringLiteral("Liberation Sans"));
    const auto doc = document(c);

    if (qEnvironmentVariableIntValue("R08_UPDATE_PICTURES")) {
        const QStringList pages = draw(*doc, c.name);
        ASSERT_FALSE(pages.isEmpty());
        const QDir references(referenceDir());
        QDir().mkpath(references.path());
        for (const QFileInfo& old : references.entryInfoList({QString("%1-*.png").arg(c.name)}, QDir::Files))
            QFile::remove(old.filePath());
        for (int page = 1; page <= int(pages.size()); ++page)
            ASSERT_TRUE(reference(QImage(pages[page - 1]), maskOf(doc->pages[page - 1]))
                            .save(pageFile(references, c.name, page, int(pages.size())), "PNG", 0));
        GTEST_SKIP() << "references written to " << references.path().toStdString();
    }

    const QStringList found = differences(c, *doc, c.name);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The comparison itself: the same report with one column's texts left out,
// or one carcass's row of texts, must not pass for its references.
TEST_P(Pictures, ABlankColumnOrAMissingRowDiffers)
{
    const Case& c = GetParam();
    if (qEnvironmentVariableIntValue("R08_UPDATE_PICTURES"))
        GTEST_SKIP();
    const auto doc = document(c);
    const auto without = [&](const std::function<bool(const platform::report::Primitive&, int page)>& left) {
        Document changed = *doc;
        size_t removed = 0;
        for (size_t p = 0; p < changed.pages.size(); ++p) {
            auto& items = changed.pages[p].items;
            const auto gone = std::remove_if(items.begin(), items.end(), [&](const auto& item) {
                return left(item, int(p));
            });
            removed += size_t(items.end() - gone);
            items.erase(gone, items.end());
        }
        EXPECT_GT(removed, 0u) << "nothing left out";
        return changed;
    };
    // The anomaly codes (V6) or the SISBOV numbers (V8): few cells, short texts.
    const QString column = c.version == 6 ? QStringLiteral("ppDBTextMotivo") : QStringLiteral("ppDBTextSisbov");
    const Document blankColumn = without([&](const auto& item, int) { return item.element == column; });
    const QStringList columnFound = differences(c, blankColumn, QString("%1-blank-column").arg(c.name));
    EXPECT_FALSE(columnFound.isEmpty()) << "the column " << column.toStdString() << " left blank passed";
    for (const QString& line : columnFound)
        std::printf("[ measure ] %s blank: %s\n", qPrintable(column), qPrintable(line));

    // The texts of the fifth carcass of the first page that lists carcasses.
    int record = -1;
    int page = -1;
    for (size_t p = 0; p < doc->pages.size() && record < 0; ++p) {
        const auto numbers = doc->pages[p].all(QStringLiteral("ppDBTextSeq"));
        if (numbers.size() >= 5) {
            record = numbers[4]->record;
            page = int(p);
        }
    }
    ASSERT_GE(record, 0);
    const Document missingRow = without([&](const auto& item, int p) {
        return p == page && item.record == record && item.kind == platform::report::Primitive::Kind::Text
            && item.element.startsWith(QStringLiteral("ppDBText"));
    });
    const QStringList rowFound = differences(c, missingRow, QString("%1-missing-row").arg(c.name));
    EXPECT_FALSE(rowFound.isEmpty()) << "the texts of record " << record << " left out of page " << page + 1
                                     << " passed";
    for (const QString& line : rowFound)
        std::printf("[ measure ] record %d left out: %s\n", record, qPrintable(line));
}

} // namespace
