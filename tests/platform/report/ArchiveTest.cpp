#include "ReportFixtures.h"

#include "platform/report/Renderer.h"

#include "platform/Error.h"
#include "platform/report/Archive.h"
#include "tests/support/Images.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QImage>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

using namespace r08::platform::report;
using namespace r08::testing;

namespace {

// Two chambers (the second over several pages), with a logo on every page.
std::unique_ptr<Document> sampleDocument()
{
    ChamberReport r({{12, 30}, {60, 70, 40}}, 2);
    r.chamberGroup->outline = QStringLiteral("%1");
    r.chamberGroup->outlineField = QStringLiteral("NAME");
    r.lotGroup->outline = QStringLiteral("Lote %1");
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::darkGreen);
    r.report.band(Band::Kind::PageHeader)->add<Image>(QStringLiteral("logo"), Box{mm(200), 0, mm(20), mm(10)}).image =
        logo;
    return produce(r.report);
}

// Every field of every primitive, and the document's own.
void expectSameDocument(const Document& a, const Document& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.pageSize, b.pageSize);
    EXPECT_EQ(a.complete, b.complete);
    ASSERT_EQ(a.fonts.size(), b.fonts.size());
    for (size_t f = 0; f < a.fonts.size(); ++f)
        EXPECT_TRUE(a.fonts[f] == b.fonts[f]);
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (size_t p = 0; p < a.pages.size(); ++p) {
        EXPECT_EQ(a.pages[p].number, b.pages[p].number);
        ASSERT_EQ(a.pages[p].items.size(), b.pages[p].items.size()) << "page " << p + 1;
        for (size_t i = 0; i < a.pages[p].items.size(); ++i) {
            const Primitive& x = a.pages[p].items[i];
            const Primitive& y = b.pages[p].items[i];
            const auto where = [&] { return "page " + std::to_string(p + 1) + " item " + std::to_string(i); };
            EXPECT_EQ(x.kind, y.kind) << where();
            EXPECT_EQ(x.rect, y.rect) << where();
            EXPECT_EQ(x.element, y.element) << where();
            EXPECT_EQ(x.record, y.record) << where();
            EXPECT_EQ(x.column, y.column) << where();
            EXPECT_EQ(x.text, y.text) << where();
            if (x.kind == Primitive::Kind::Text) {
                EXPECT_EQ(x.font, y.font) << where();
                EXPECT_EQ(x.color, y.color) << where();
                EXPECT_EQ(x.align, y.align) << where();
                EXPECT_EQ(x.advance, y.advance) << where();
            }
            if (x.kind == Primitive::Kind::Rect) {
                EXPECT_EQ(x.fill, y.fill) << where();
                EXPECT_EQ(x.pen, y.pen) << where();
                EXPECT_EQ(x.penWidth, y.penWidth) << where();
            }
            if (x.kind == Primitive::Kind::Image) {
                EXPECT_EQ(x.image.convertToFormat(QImage::Format_ARGB32), y.image.convertToFormat(QImage::Format_ARGB32))
                    << where();
            }
            if (x.kind == Primitive::Kind::Mark) {
                EXPECT_EQ(x.level, y.level) << where();
            }
        }
    }
}

// An archive from stored bytes (qCompress's form), with the header anyone can
// compute for them.
QByteArray archiveOf(const QByteArray& stored)
{
    QByteArray out("R08PAGS\n");
    char number[8];
    qToBigEndian(quint32(1), number);
    out.append(number, 4);
    qToBigEndian(quint64(stored.size()), number);
    out.append(number, 8);
    out += QCryptographicHash::hash(stored, QCryptographicHash::Sha256);
    return out + stored;
}

QString errorOf(const QByteArray& bytes)
{
    try {
        documentFromArchive(bytes, QStringLiteral("R.r08"));
    } catch (const r08::Error& e) {
        return e.message();
    }
    return QStringLiteral("(read without error)");
}

const QString kDamaged = QStringLiteral("O arquivo \"R.r08\" está incompleto ou danificado.");

} // namespace

TEST(Archive, ReadsBackTheSamePagesItWrote)
{
    const auto doc = sampleDocument();
    ASSERT_GE(doc->pages.size(), 3u);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.r08"));
    writeArchive(*doc, file);
    const Document back = readArchive(file);
    expectSameDocument(*doc, back);
    // Drawn alike, too.
    EXPECT_EQ(pageImage(*doc, 1, 2.0), pageImage(back, 1, 2.0));
}

TEST(Archive, DamageAnotherVersionOrAnotherKindOfFileIsToldNeverCrashes)
{
    const QByteArray good = archiveBytes(*sampleDocument());
    ASSERT_EQ(good.left(8), QByteArray("R08PAGS\n"));

    // Cut anywhere: from inside the header to the last byte.
    for (qsizetype size : {qsizetype(0), qsizetype(5), qsizetype(9), qsizetype(30), qsizetype(52), good.size() / 3,
                           good.size() - 1}) {
        const QString expected = size < 8 ? QStringLiteral("O arquivo \"R.r08\" não é um arquivo de relatório R08.")
                                          : kDamaged;
        EXPECT_EQ(errorOf(good.left(size)), expected) << size;
    }
    // A byte changed in the body, or bytes added after it.
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    EXPECT_EQ(errorOf(flipped), kDamaged);
    EXPECT_EQ(errorOf(good + "x"), kDamaged);

    // Another kind of file: a PDF, a text.
    EXPECT_EQ(errorOf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj"),
              QStringLiteral("O arquivo \"R.r08\" não é um arquivo de relatório R08."));
    EXPECT_EQ(errorOf("SERVER NAME=sqlite:/tmp/x.db\n"),
              QStringLiteral("O arquivo \"R.r08\" não é um arquivo de relatório R08."));

    // Another version of the format.
    QByteArray newer = good;
    qToBigEndian(quint32(kArchiveVersion + 1), newer.data() + 8);
    EXPECT_EQ(errorOf(newer), QStringLiteral("O arquivo \"R.r08\" é da versão %1 do formato de arquivo de "
                                             "relatório; esta versão do módulo lê as versões 1 a %2.")
                                  .arg(kArchiveVersion + 1)
                                  .arg(kArchiveVersion));
}

// A body that passes the checksum but lies about its contents (a page count
// of four thousand million, a font that is not there) is refused as well.
TEST(Archive, ABodyThatLiesIsRefusedWithoutAllocatingForIt)
{
    const auto withBody = [](const QByteArray& body) { return archiveOf(qCompress(body)); };
    const auto body = [](quint32 fonts, quint32 pages, qint32 font) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << QStringLiteral("Report") << 297.0 << 210.0 << true;
        out << fonts;
        if (fonts == 1)
            out << QStringLiteral("Arial") << 8.0 << false << false;
        out << quint32(0) << quint32(0) << pages;
        if (pages == 1) {
            out << qint32(1) << quint32(1);
            out << quint8(0) << 1.0 << 1.0 << 10.0 << 3.0 << qint32(-1) << qint32(-1) << qint32(0);
            out << QStringLiteral("texto") << font << quint32(0xff000000) << quint8(0) << 5.0;
        }
        return bytes;
    };
    // The well-formed one reads.
    const Document one = documentFromArchive(withBody(body(1, 1, 0)), QStringLiteral("R.r08"));
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_EQ(one.pages[0].items[0].text, QStringLiteral("texto"));
    EXPECT_EQ(errorOf(withBody(body(1, 0xffffffffu, 0))), kDamaged);
    EXPECT_EQ(errorOf(withBody(body(0xfffffff0u, 0, 0))), kDamaged);
    EXPECT_EQ(errorOf(withBody(body(1, 1, 7))), kDamaged);
}

namespace {

// A body of one page whose items are `items` outline marks (the smallest
// item on disk), or one image of `imageSide` pixels square.
QByteArray hostileBody(quint32 items, int imageSide)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << QStringLiteral("Report") << 297.0 << 210.0 << true << quint32(0) << quint32(0);
    if (imageSide > 0) {
        out << quint32(1) << r08::testing::encodedImage(imageSide, imageSide, Qt::white, "PNG");
    } else {
        out << quint32(0);
    }
    out << quint32(1) << qint32(1) << items;
    for (quint32 i = 0; i < items; ++i)
        out << quint8(4) << 1.0 << 1.0 << 1.0 << 1.0 << qint32(-1) << qint32(-1) << qint32(0) << QString() << qint32(0);
    return bytes;
}

} // namespace

// Files made to cost memory are refused before they take it: a process with
// little more address space than it uses reads each to its message (a child
// process, so that the limit stays there).
TEST(Archive, AFileMadeToExhaustMemoryIsRefusedBeforeItTakesIt)
{
    struct Case {
        const char* name;
        QByteArray file;
        QString message;
    };
    QByteArray huge(8, '\0');
    qToBigEndian(quint32(300u << 20), huge.data());  // inflates, it says, to 300 MB
    const Case cases[] = {
        // A million marks: 53 MB of body packed into a fraction of a megabyte,
        // some 200 MB once read.
        {"packed items", archiveOf(qCompress(hostileBody(1000000, 0), 9)), kDamaged},
        // An image of 4096 x 4096 pixels in a few kilobytes.
        {"image", archiveOf(qCompress(hostileBody(0, 4096), 9)), kDamaged},
        {"beyond the ceiling", archiveOf(huge),
         QStringLiteral("O arquivo \"R.r08\" é grande demais para ser aberto: o relatório que ele guarda passa de 256 MB.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.file.size(), 1 << 20);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            QFile statm(QStringLiteral("/proc/self/statm"));
            statm.open(QIODevice::ReadOnly);
            const rlim_t used = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
            const rlimit limit{used + (rlim_t(96) << 20), used + (rlim_t(96) << 20)};
            setrlimit(RLIMIT_AS, &limit);
            int code = 3;
            try {
                documentFromArchive(c.file, QStringLiteral("R.r08"));
                code = 1;
            } catch (const r08::Error& e) {
                code = e.message() == c.message ? 0 : 2;
            } catch (const std::bad_alloc&) {
                code = 4;
            }
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the reader died";
        // 1: read without error, 2: another message, 4: out of memory.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(Archive, WritesWholeOrLeavesTheEarlierFile)
{
    const auto doc = sampleDocument();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.r08"));
    writeArchive(*doc, file);
    const auto contents = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = contents(file);
    ASSERT_GT(before.size(), 2048);

    // A folder that is not there: nothing is written, the message says where.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/report.r08"));
    try {
        writeArchive(*doc, missing);
        ADD_FAILURE() << "written into a missing folder";
    } catch (const r08::Error& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }

    // The disk fills up while the same file is written again: the earlier
    // archive stays whole, and nothing else is left in its folder.
    {
        const FileSizeLimit full(1024);
        try {
            writeArchive(*doc, file);
            ADD_FAILURE() << "an archive larger than the disk allows was reported written";
        } catch (const r08::Error& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
    }
    const QByteArray after = contents(file);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before) << "the earlier archive changed";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.r08")});

    writeArchive(*doc, file);
    expectSameDocument(*doc, readArchive(file));
}
