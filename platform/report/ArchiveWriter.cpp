/*
 * Serialises report pages into the archive format and saves the result as one file. Each page goes
 * straight into a growing byte buffer, while element names and images are replaced by indexes into
 * tables built along the way. When the archive is asked for, the document's properties, fonts and
 * those tables are written to a second buffer, the page bytes are joined on behind, and the whole
 * is compressed and put after a header with its size and checksum. Pages must therefore be added
 * in their final order, and before the archive is taken.
 */
#include "platform/report/Archive.h"

#include "platform/Error.h"
#include "platform/report/Archive_p.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

namespace r08::platform::report {

using namespace archive;

namespace {

// The context of this file's texts for translation.
struct Archive {
    Q_DECLARE_TR_FUNCTIONS(r08::platform::report::Archive)
};

// A kind without a case here would be stored as text, so a new Primitive::Kind needs one both here
// and in item().
ItemKind itemKind(Primitive::Kind kind)
{
    switch (kind) {
    case Primitive::Kind::Text: return ItemKind::Text;
    case Primitive::Kind::Rect: return ItemKind::Rect;
    case Primitive::Kind::Line: return ItemKind::Line;
    case Primitive::Kind::Image: return ItemKind::Image;
    case Primitive::Kind::Mark: return ItemKind::Mark;
    }
    return ItemKind::Text;
}

// The codes are spelled out so that reordering HAlign cannot change the meaning of stored files.
quint8 alignCode(HAlign align)
{
    return align == HAlign::Left ? 0 : align == HAlign::Center ? 1 : 2;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Pages are stored as they come; element names and images repeat on every
// page, so each is stored once, in tables that the body holds ahead of the
// pages and that are complete only after the last page.
struct ArchiveWriter::Private {
    explicit Private(const QString& name) : fileName(name), out(&pages, QIODevice::WriteOnly)
    {
        out.setVersion(kStreamVersion);
    }

    QString fileName;
    QByteArray pages;
    // The out stream holds a pointer to this buffer, so pages has to be declared, and thus
    // constructed, before out.
    QDataStream out;
    quint32 pageCount = 0;
    QStringList names;
    QHash<QString, qint32> nameIndex;
    QList<QByteArray> images;
    QHash<qint64, qint32> imageIndex;

    // Index of the name in the table, adding it on first sight: the first name gets 0, a second
    // one 1, and the first again 0. An empty name takes no entry and gives -1.
    qint32 name(const QString& element)
    {
        if (element.isEmpty())
            return -1;
        if (const auto it = nameIndex.constFind(element); it != nameIndex.cend())
            return *it;
        nameIndex.insert(element, qint32(names.size()));
        names << element;
        return qint32(names.size()) - 1;
    }

    // Images are matched by cacheKey, not by their pixels: copies sharing the same data are
    // encoded once, while equal pictures loaded separately get an entry each.
    qint32 image(const QImage& source)
    {
        if (const auto it = imageIndex.constFind(source.cacheKey()); it != imageIndex.cend())
            return *it;
        imageIndex.insert(source.cacheKey(), qint32(images.size()));
        images << pngOf(source);
        return qint32(images.size()) - 1;
    }

    // The order and the casts to fixed widths are the file format; changing either makes the body
    // unreadable to a reader of this version.
    void item(const Primitive& p)
    {
        const ItemKind kind = itemKind(p.kind);
        const qint32 element = name(p.element);
        const qint32 picture = kind == ItemKind::Image ? image(p.image) : -1;
        out << quint8(kind) << p.rect.left() << p.rect.top() << p.rect.width() << p.rect.height() << element
            << qint32(p.record) << qint32(p.column);
        switch (kind) {
        case ItemKind::Text:
            out << p.text << qint32(p.font) << quint32(p.color.rgba()) << alignCode(p.align) << p.advance;
            break;
        case ItemKind::Rect:
            // An invalid colour still yields an rgba value, so the flag is what tells no fill or
            // no pen from a real colour.
            out << quint8(p.fill.isValid()) << quint32(p.fill.rgba()) << quint8(p.pen.isValid())
                << quint32(p.pen.rgba()) << p.penWidth;
            break;
        case ItemKind::Line:
            out << quint32(p.color.rgba()) << p.penWidth;
            break;
        case ItemKind::Image:
            out << picture;
            break;
        case ItemKind::Mark:
            out << p.text << qint32(p.level);
            break;
        }
    }

    QByteArray body(const Document& doc) const
    {
        QByteArray body;
        QDataStream head(&body, QIODevice::WriteOnly);
        head.setVersion(kStreamVersion);
        head << doc.name << doc.pageSize.width() << doc.pageSize.height() << doc.complete;
        head << quint32(doc.fonts.size());
        for (const Font& f : doc.fonts)
            head << f.family << f.pointSize << f.bold << f.italic;
        head << quint32(names.size());
        for (const QString& n : names)
            head << n;
        head << quint32(images.size());
        for (const QByteArray& png : images)
            head << png;
        head << pageCount;
        // QDataStream adds no header of its own, so the two buffers read as one stream, provided
        // both were set to the same version.
        return body + pages;
    }
};

ArchiveWriter::ArchiveWriter(const QString& fileName) : d(std::make_unique<Private>(fileName)) {}

ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::addPage(const Document&, const Page& page)
{
    d->out << qint32(page.number) << quint32(page.items.size());
    for (const Primitive& p : page.items)
        d->item(p);
    ++d->pageCount;
}

// Leaves the writer unchanged, so more pages may follow and a later call includes them; each call
// compresses everything again.
QByteArray ArchiveWriter::bytes(const Document& document) const
{
    const QByteArray stored = qCompress(d->body(document), 3);
    QByteArray out;
    out.reserve(kHeaderSize + stored.size());
    out += kMagic;
    char number[8];
    qToBigEndian(quint32(kArchiveVersion), number);
    // Just the first 4 of the 8 bytes are filled here: version 1 gives 00 00 00 01.
    out.append(number, 4);
    qToBigEndian(quint64(stored.size()), number);
    out.append(number, 8);
    // Taken over the compressed bytes, so damage can be detected without decompressing.
    out += QCryptographicHash::hash(stored, QCryptographicHash::Sha256);
    out += stored;
    return out;
}

void ArchiveWriter::commit(const Document& document)
{
    QSaveFile file(d->fileName);
    // A lambda, so that errorString() is read at the moment of the failure.
    const auto failure = [&] {
        return Error(Archive::tr("Não foi possível gravar o arquivo \"%1\": %2").arg(d->fileName, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failure();
    const QByteArray all = bytes(document);
    // QSaveFile writes to a temporary file and replaces the target in its commit(); throwing
    // before that discards the temporary.
    if (file.write(all) != all.size() || !file.flush() || !file.commit())
        throw failure();
}

QByteArray archiveBytes(const Document& document)
{
    // The empty file name is never used, since commit() is not called on this writer.
    ArchiveWriter writer{QString()};
    for (const Page& page : document.pages)
        writer.addPage(document, page);
    return writer.bytes(document);
}

void writeArchive(const Document& document, const QString& fileName)
{
    ArchiveWriter archive(fileName);
    writePages(document, archive);
}

} // namespace r08::platform::report
