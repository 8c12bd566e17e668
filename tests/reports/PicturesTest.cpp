// The printed pages as pictures: a small fixed report of both versions, with
// and without its options, written to PDF, drawn by poppler at a low
// resolution and compared page by page with the pictures in
// tests/reports/pictures/. A page that differs leaves its picture and a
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
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace r08;
using r08::platform::report::Document;

namespace {

constexpr int kDpi = 40;
// A pixel differs when one of its channels moves by more than this; a page
// differs when more than kPixels of its pixels do.
constexpr int kChannel = 48;
constexpr int kPixels = 40;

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

// How many pixels differ outside the mask, and a picture of where.
int compare(const QImage& actual, const QImage& reference, const std::vector<QRect>& mask, QImage& difference)
{
    difference = QImage(actual.size(), QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const int gray = 191 + qGray(a) / 4;
            if (std::any_of(mask.begin(), mask.end(), [&](const QRect& r) { return r.contains(x, y); })) {
                difference.setPixel(x, y, qRgb(gray / 2, gray / 2, 255));
                continue;
            }
            const QRgb b = reference.pixel(x, y);
            const bool differs = std::abs(qRed(a) - qRed(b)) > kChannel || std::abs(qGreen(a) - qGreen(b)) > kChannel
                || std::abs(qBlue(a) - qBlue(b)) > kChannel;
            differing += differs;
            difference.setPixel(x, y, differs ? qRgb(255, 0, 0) : qRgb(gray, gray, gray));
        }
    }
    return differing;
}

// The picture as it is kept: blank where masked, so that it changes only
// with the page, and with a colour table when it has few colours.
QImage reference(QImage picture, const std::vector<QRect>& mask)
{
    picture = picture.convertToFormat(QImage::Format_RGB32);
    for (const QRect& r : mask)
        for (int y = std::max(0, r.top()); y <= std::min(picture.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(picture.width() - 1, r.right()); ++x)
                picture.setPixel(x, y, qRgb(255, 255, 255));
    QList<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            if (colours.contains(colour))
                continue;
            if (colours.size() == 256)
                return picture;
            colours << colour;
        }
    }
    return picture.convertToFormat(QImage::Format_Indexed8, colours);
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
    fixture();
    open(c.version);
    request.showConformePara = c.options;
    request.showSignatures = c.options;
    run->ImprimiDataEmissao = c.options;
    const auto doc = produce();
    ASSERT_TRUE(doc->complete);

    const QDir out(outputDir());
    const QString pdf = out.filePath(QString("%1.pdf").arg(c.name));
    platform::report::writePdf(*doc, pdf);
    for (const QFileInfo& old : out.entryInfoList({QString("%1-*.png").arg(c.name)}, QDir::Files))
        QFile::remove(old.filePath());
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-r", QString::number(kDpi), "-png", pdf, out.filePath(c.name)});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000) && pdftoppm.exitCode() == 0)
        << "pdftoppm (poppler-utils): " << pdftoppm.readAllStandardError().toStdString();
    // pdftoppm numbers the pages with as many digits as the last one has.
    const int digits = int(QString::number(doc->pages.size()).size());
    const auto pageFile = [&](const QDir& dir, int page) {
        return dir.filePath(QString("%1-%2.png").arg(c.name).arg(page, digits, 10, QChar('0')));
    };

    const QDir references(referenceDir());
    if (qEnvironmentVariableIntValue("R08_UPDATE_PICTURES")) {
        QDir().mkpath(references.path());
        for (const QFileInfo& old : references.entryInfoList({QString("%1-*.png").arg(c.name)}, QDir::Files))
            QFile::remove(old.filePath());
        for (int page = 1; page <= int(doc->pages.size()); ++page)
            ASSERT_TRUE(reference(QImage(pageFile(out, page)), maskOf(doc->pages[page - 1])).save(pageFile(references, page)));
        GTEST_SKIP() << "references written to " << references.path().toStdString();
    }

    EXPECT_EQ(references.entryList({QString("%1-*.png").arg(c.name)}, QDir::Files).size(), qsizetype(doc->pages.size()))
        << "pages in " << references.path().toStdString();
    for (int page = 1; page <= int(doc->pages.size()); ++page) {
        SCOPED_TRACE(pageFile(out, page).toStdString());
        const QImage actual = QImage(pageFile(out, page)).convertToFormat(QImage::Format_RGB32);
        const QImage expected = QImage(pageFile(references, page)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(actual.isNull());
        ASSERT_FALSE(expected.isNull()) << "no reference picture";
        ASSERT_EQ(actual.size(), expected.size());
        QImage difference;
        const int differing = compare(actual, expected, maskOf(doc->pages[page - 1]), difference);
        if (differing > kPixels) {
            const QString diff = QString(pageFile(out, page)).replace(".png", ".diff.png");
            difference.save(diff);
            ADD_FAILURE() << differing << " pixels differ; see " << diff.toStdString();
        }
    }
}

} // namespace
