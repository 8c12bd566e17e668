#include "platform/report/Archive.h"

#include "platform/Error.h"
#include "platform/report/Archive_p.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <QBuffer>
#include <QImageReader>
#include <QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace r08::platform::report {

using namespace archive;

namespace {

// The context of this file's texts for translation.
struct Archive {
    Q_DECLARE_TR_FUNCTIONS(r08::platform::report::Archive)
};

// What reading an archive may cost, whatever its header says. The body
// inflates to at most kMaxBody bytes (the stress day's 900 pages take some
// tens of MB) and to at most kMaxRatio times the bytes stored (real archives
// pack about 7 to 1); the pages read from it take at most kMemoryPerBodyByte
// times the body's bytes, plus a little for the tables (records in memory are
// 3 to 5 times larger than on disk; decoded images count too). A file beyond
// any of these is refused before the memory is taken.
constexpr quint64 kMaxBody = quint64(256) << 20;
constexpr quint64 kMaxRatio = 20;
constexpr quint64 kMemoryPerBodyByte = 6;
constexpr quint64 kMemoryAllowance = quint64(32) << 20;
// What a string or byte array costs in memory besides its bytes.
constexpr quint64 kBlockOverhead = 32;

Error damagedFile(const QString& fileName)
{
    return Error(Archive::tr("O arquivo \"%1\" está incompleto ou danificado.").arg(fileName));
}

Error tooLarge(const QString& fileName)
{
    return Error(Archive::tr("O arquivo \"%1\" é grande demais para ser aberto: o relatório que ele guarda passa de "
                             "%2 MB.")
                     .arg(fileName)
                     .arg(kMaxBody >> 20));
}

// The body inflated piece by piece, never past `declared` bytes (what its
// first four bytes say, as qCompress writes them): a stream that would give
// more, less, or stops short is damage.
QByteArray inflated(const char* data, qsizetype size, quint64 declared, const QString& fileName)
{
    QByteArray out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw damagedFile(fileName);
    const auto end = qScopeGuard([&] { inflateEnd(&z); });
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    constexpr qsizetype kStep = 1 << 20;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const qsizetype have = out.size();
        // One more byte than declared lets a stream that goes on be seen.
        const qsizetype room = qsizetype(std::min<quint64>(kStep, declared + 1 - quint64(have)));
        out.resize(have + room);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
        z.avail_out = uInt(room);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(have + room - qsizetype(z.avail_out));
        if ((status != Z_OK && status != Z_STREAM_END) || quint64(out.size()) > declared
            || (status == Z_OK && z.avail_out != 0 && z.avail_in == 0))
            throw damagedFile(fileName);
    }
    if (quint64(out.size()) != declared || z.avail_in != 0)
        throw damagedFile(fileName);
    return out;
}

// Reads the body of a file of a version it knows; any inconsistency is damage.
// Every count and length is checked against the bytes left and charged
// against the memory the document may take before anything is allocated.
class BodyReader {
public:
    BodyReader(const QByteArray& body, const QString& fileName)
        : m_in(body), m_size(body.size()), m_fileName(fileName),
          m_budget(std::min<quint64>(quint64(body.size()) * kMemoryPerBodyByte + kMemoryAllowance,
                                     kMaxBody * kMemoryPerBodyByte))
    {
        m_in.setVersion(kStreamVersion);
    }

    Document read()
    {
        Document doc;
        double width = 0, height = 0;
        doc.name = string();
        m_in >> width >> height >> doc.complete;
        check(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && width < 1e5
              && height < 1e5);
        doc.pageSize = QSizeF(width, height);

        doc.fonts.resize(count(4 + 8 + 1 + 1, sizeof(Font)));
        for (Font& f : doc.fonts) {
            f.family = string();
            m_in >> f.pointSize >> f.bold >> f.italic;
            check(std::isfinite(f.pointSize) && f.pointSize > 0 && f.pointSize < 10000);
        }
        QStringList names;
        const quint32 nameCount = count(4, sizeof(QString));
        names.reserve(nameCount);
        for (quint32 i = 0; i < nameCount; ++i)
            names << string();
        std::vector<QImage> images(count(4, sizeof(QImage)));
        for (QImage& image : images)
            image = png();

        doc.pages.resize(count(8, sizeof(Page)));
        for (Page& page : doc.pages) {
            qint32 number = 0;
            m_in >> number;
            page.number = number;
            page.items.resize(count(1 + 8 * 4 + 4 * 3, sizeof(Primitive)));
            for (Primitive& p : page.items)
                readItem(p, names, images, int(doc.fonts.size()));
        }
        check(m_in.atEnd());
        return doc;
    }

private:
    void readItem(Primitive& p, const QStringList& names, const std::vector<QImage>& images, int fonts)
    {
        quint8 kind = 0;
        double x = 0, y = 0, w = 0, h = 0;
        qint32 element = -1, record = -1, column = 0;
        m_in >> kind >> x >> y >> w >> h >> element >> record >> column;
        check(std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h));
        check(element >= -1 && element < names.size());
        p.rect = QRectF(x, y, w, h);
        p.element = element < 0 ? QString() : names.at(element);
        p.record = record;
        p.column = column;
        switch (ItemKind(kind)) {
        case ItemKind::Text: {
            qint32 font = 0;
            quint32 color = 0;
            quint8 align = 0;
            p.kind = Primitive::Kind::Text;
            p.text = string();
            m_in >> font >> color >> align >> p.advance;
            check(font >= 0 && font < fonts && align <= 2 && std::isfinite(p.advance));
            p.font = font;
            p.color = QColor::fromRgba(color);
            p.align = align == 0 ? HAlign::Left : align == 1 ? HAlign::Center : HAlign::Right;
            break;
        }
        case ItemKind::Rect: {
            quint8 hasFill = 0, hasPen = 0;
            quint32 fill = 0, pen = 0;
            p.kind = Primitive::Kind::Rect;
            m_in >> hasFill >> fill >> hasPen >> pen >> p.penWidth;
            check(std::isfinite(p.penWidth));
            p.fill = hasFill ? QColor::fromRgba(fill) : QColor();
            p.pen = hasPen ? QColor::fromRgba(pen) : QColor();
            break;
        }
        case ItemKind::Line: {
            quint32 color = 0;
            p.kind = Primitive::Kind::Line;
            m_in >> color >> p.penWidth;
            check(std::isfinite(p.penWidth));
            p.color = QColor::fromRgba(color);
            break;
        }
        case ItemKind::Image: {
            qint32 image = -1;
            p.kind = Primitive::Kind::Image;
            m_in >> image;
            check(image >= 0 && size_t(image) < images.size());
            p.image = images[size_t(image)];
            break;
        }
        case ItemKind::Mark: {
            qint32 level = 0;
            p.kind = Primitive::Kind::Mark;
            p.text = string();
            m_in >> level;
            p.level = level;
            break;
        }
        default:
            check(false);
        }
        check(m_in.status() == QDataStream::Ok);
    }

    qint64 left() const { return m_size - m_in.device()->pos(); }

    // Takes `bytes` of the memory the document may use; beyond it the file is
    // refused.
    void charge(quint64 bytes)
    {
        if (bytes > m_budget - m_spent)
            throw damagedFile(m_fileName);
        m_spent += bytes;
    }

    // A count of records of at least `minBytes` each on disk and `memory`
    // each in memory: no more than the bytes left could hold, nor than the
    // memory left can take.
    quint32 count(qint64 minBytes, quint64 memory)
    {
        quint32 n = 0;
        m_in >> n;
        check(m_in.status() == QDataStream::Ok);
        check(qint64(n) * minBytes <= left());
        charge(quint64(n) * memory);
        return n;
    }

    // A length-prefixed block of bytes, as QDataStream writes a QByteArray or
    // a QString; 0xffffffff is the null one.
    QByteArray block()
    {
        quint32 length = 0;
        m_in >> length;
        check(m_in.status() == QDataStream::Ok);
        if (length == 0xffffffffu)
            return {};
        check(qint64(length) <= left());
        charge(length + kBlockOverhead);
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        check(m_in.readRawData(bytes.data(), int(length)) == int(length));
        return bytes;
    }

    QString string()
    {
        const QByteArray bytes = block();
        if (bytes.isNull())
            return {};
        check(bytes.size() % 2 == 0);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        qFromBigEndian<char16_t>(bytes.constData(), text.size(), text.data());
        return text;
    }

    // An image stored as PNG, its decoded size charged before decoding.
    QImage png()
    {
        QByteArray bytes = block();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        const QSize size = reader.size();
        check(size.isValid() && !size.isEmpty());
        charge(quint64(size.width()) * quint64(size.height()) * 4);
        QImage image;
        check(reader.read(&image));
        return image;
    }

    void check(bool ok)
    {
        if (!ok || m_in.status() != QDataStream::Ok)
            throw damagedFile(m_fileName);
    }

    QDataStream m_in;
    qint64 m_size;
    QString m_fileName;
    const quint64 m_budget;
    quint64 m_spent = 0;
};

} // namespace

Document documentFromArchive(const QByteArray& bytes, const QString& fileName)
{
    if (!bytes.startsWith(kMagic))
        throw Error(Archive::tr("O arquivo \"%1\" não é um arquivo de relatório R08.").arg(fileName));
    if (bytes.size() < kHeaderSize)
        throw damagedFile(fileName);
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + 8);
    if (version < 1 || version > kArchiveVersion)
        throw Error(Archive::tr("O arquivo \"%1\" é da versão %2 do formato de arquivo de relatório; esta "
                                "versão do módulo lê as versões 1 a %3.")
                        .arg(fileName)
                        .arg(version)
                        .arg(kArchiveVersion));
    const quint64 storedSize = qFromBigEndian<quint64>(bytes.constData() + 12);
    if (quint64(bytes.size() - kHeaderSize) != storedSize || storedSize < 4)
        throw damagedFile(fileName);
    const QByteArrayView stored(bytes.constData() + kHeaderSize, bytes.size() - kHeaderSize);
    // The size the body inflates to, as its first four bytes say: no more
    // than the ceiling, nor than such a stream could hold.
    const quint64 declared = qFromBigEndian<quint32>(stored.data());
    if (declared > kMaxBody)
        throw tooLarge(fileName);
    if (declared > storedSize * kMaxRatio)
        throw damagedFile(fileName);
    if (QCryptographicHash::hash(stored, QCryptographicHash::Sha256) != QByteArrayView(bytes.constData() + 20, 32))
        throw damagedFile(fileName);
    const QByteArray body = inflated(stored.data() + 4, stored.size() - 4, declared, fileName);
    return BodyReader(body, fileName).read();
}

Document readArchive(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Archive::tr("Não foi possível abrir o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    // A body is never stored larger than it inflates.
    if (quint64(file.size()) > kMaxBody + kHeaderSize + 1024)
        throw tooLarge(fileName);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(Archive::tr("Não foi possível ler o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    return documentFromArchive(bytes, fileName);
}

} // namespace r08::platform::report
