#pragma once

#include "platform/report/PageSink.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace r08::platform::report {

// The page model of a report saved to a file, to be seen, printed or turned
// into a PDF again later without its data. The file ("arquivo do relatório",
// *.r08) is:
//
//   magic        8 bytes "R08PAGS\n"
//   version      quint32, big-endian: the format version, which says what the
//                body holds (below)
//   body size    quint64, big-endian: bytes of the stored body
//   checksum     32 bytes: SHA-256 of the stored body
//   body         zlib-compressed (qCompress: a big-endian quint32 with the
//                uncompressed size, then the zlib stream) QDataStream data,
//                stream version Qt 6.0, big-endian
//
// Body of format version 1:
//   QString name; double pageWidth, pageHeight (mm); bool complete
//   quint32 n; n x font: QString family; double pointSize; bool bold, italic
//   quint32 n; n x QString: the element names the items refer to
//   quint32 n; n x QByteArray: PNG of each image the items refer to
//   quint32 n; n x page: qint32 number; quint32 m; m x item:
//     quint8 kind (0 text, 1 rectangle, 2 line, 3 image, 4 outline mark);
//     double left, top, width, height (mm); qint32 element (-1: none);
//     qint32 record; qint32 column; then by kind:
//       text:  QString text; qint32 font; quint32 colour (ARGB); quint8 align
//              (0 left, 1 centre, 2 right); double advance (mm)
//       rect:  quint8 fill valid; quint32 fill; quint8 pen valid; quint32 pen;
//              double pen width (mm)
//       line:  quint32 colour; double pen width (mm)
//       image: qint32 image
//       mark:  QString caption; qint32 level
//
// A new field is added by raising kArchiveVersion and writing it after what
// the previous version holds; the reader reads it only from files of that
// version on, and files of earlier versions keep their defaults.
constexpr quint32 kArchiveVersion = 1;

// The file name suffix of report archives.
inline QString archiveSuffix() { return QStringLiteral("r08"); }

// Writes a report archive from pages handed over one at a time: each page is
// stored as it comes (a page's items need not be kept), and the file is
// written whole on commit() or not at all (an earlier file of that name stays
// as it was on any failure, r08::Error).
class ArchiveWriter : public PageSink {
public:
    explicit ArchiveWriter(const QString& fileName);
    ~ArchiveWriter() override;
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    void addPage(const Document& document, const Page& page) override;
    void commit(const Document& document) override;
    // The archive of the pages so far, with what `document` holds besides.
    QByteArray bytes(const Document& document) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The archive bytes of a document, and the file written whole or not at all.
QByteArray archiveBytes(const Document& document);
void writeArchive(const Document& document, const QString& fileName);

// A document read back. A file that is not an archive, is of another format
// version, or is incomplete or damaged fails with r08::Error and a message
// that says which; `fileName` names the file in the messages.
// Reading takes bounded memory: a file whose body or pages would take more
// than its size warrants is refused as damaged before the memory is taken,
// and one whose report passes the reader's ceiling as too large.
Document documentFromArchive(const QByteArray& bytes, const QString& fileName);
Document readArchive(const QString& fileName);

} // namespace r08::platform::report
