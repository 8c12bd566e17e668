#include "platform/report/Archive.h"

#include "platform/Error.h"
#include "platform/report/Archive_p.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace r08::platform::report {

using namespace archive;

namespace {

// The context of this file's texts for translation.
struct Archive {
    Q_DECLARE_TR_FUNCTIONS(r08::platform::report::Archive)
};

// Far above any report (the stress day's 900 pages take some tens of MB),
// far below what would exhaust the memory of a desktop.
constexpr quint64 kMaxBody = quint64(1) << 30;

// Reads the body of a file of a version it knows; any inconsistency is damage.
class BodyReader {
public:
    BodyReader(const QByteArray& body, const QString& fileName) : m_in(body), m_size(body.size()), m_fileName(fileName)
    {
        m_in.setVersion(kStreamVersion);
    }

    Document read()
    {
        Document doc;
        double width = 0, height = 0;
        m_in >> doc.name >> width >> height >> doc.complete;
        check(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && width < 1e5
              && height < 1e5);
        doc.pageSize = QSizeF(width, height);

        doc.fonts.resize(count(4 + 8 + 1 + 1));
        for (Font& f : doc.fonts) {
            m_in >> f.family >> f.pointSize >> f.bold >> f.italic;
            check(std::isfinite(f.pointSize) && f.pointSize > 0 && f.pointSize < 10000);
        }
        QStringList names;
        for (quint32 i = 0, n = count(4); i < n; ++i) {
            QString name;
            m_in >> name;
            names << name;
        }
        std::vector<QImage> images(count(4));
        for (QImage& image : images) {
            QByteArray png;
            m_in >> png;
            check(image.loadFromData(png, "PNG"));
        }

        doc.pages.resize(count(8));
        for (Page& page : doc.pages) {
            qint32 number = 0;
            m_in >> number;
            page.number = number;
            page.items.resize(count(1 + 8 * 4 + 4 * 3));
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
            m_in >> p.text >> font >> color >> align >> p.advance;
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
            m_in >> p.text >> level;
            p.level = level;
            break;
        }
        default:
            check(false);
        }
        check(m_in.status() == QDataStream::Ok);
    }

    // A count of records of at least `minBytes` each, no more than the bytes
    // left could hold (so damage cannot make it allocate without end).
    quint32 count(qint64 minBytes)
    {
        quint32 n = 0;
        m_in >> n;
        check(m_in.status() == QDataStream::Ok);
        check(qint64(n) * minBytes <= m_size - m_in.device()->pos());
        return n;
    }

    void check(bool ok)
    {
        if (!ok || m_in.status() != QDataStream::Ok)
            throw Error(Archive::tr("O arquivo \"%1\" está incompleto ou danificado.").arg(m_fileName));
    }

    QDataStream m_in;
    qint64 m_size;
    QString m_fileName;
};

} // namespace

Document documentFromArchive(const QByteArray& bytes, const QString& fileName)
{
    const auto damaged = [&] {
        return Error(Archive::tr("O arquivo \"%1\" está incompleto ou danificado.").arg(fileName));
    };
    if (!bytes.startsWith(kMagic))
        throw Error(Archive::tr("O arquivo \"%1\" não é um arquivo de relatório R08.").arg(fileName));
    if (bytes.size() < kHeaderSize)
        throw damaged();
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + 8);
    if (version < 1 || version > kArchiveVersion)
        throw Error(Archive::tr("O arquivo \"%1\" é da versão %2 do formato de arquivo de relatório; esta "
                                "versão do módulo lê as versões 1 a %3.")
                        .arg(fileName)
                        .arg(version)
                        .arg(kArchiveVersion));
    const quint64 storedSize = qFromBigEndian<quint64>(bytes.constData() + 12);
    if (storedSize > kMaxBody || quint64(bytes.size() - kHeaderSize) != storedSize)
        throw damaged();
    const QByteArray stored = bytes.mid(kHeaderSize);
    if (QCryptographicHash::hash(stored, QCryptographicHash::Sha256) != bytes.mid(20, 32))
        throw damaged();
    // qUncompress takes the size it allocates from the data's first bytes.
    if (stored.size() < 4 || qFromBigEndian<quint32>(stored.constData()) > kMaxBody)
        throw damaged();
    const QByteArray body = qUncompress(stored);
    if (body.isEmpty())
        throw damaged();
    return BodyReader(body, fileName).read();
}

Document readArchive(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Archive::tr("Não foi possível abrir o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    if (quint64(file.size()) > kMaxBody + kHeaderSize)
        throw Error(Archive::tr("O arquivo \"%1\" não é um arquivo de relatório R08.").arg(fileName));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(Archive::tr("Não foi possível ler o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    return documentFromArchive(bytes, fileName);
}

} // namespace r08::platform::report
