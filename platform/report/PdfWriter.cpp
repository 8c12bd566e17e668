#include "platform/report/PdfWriter.h"

#include "platform/report/PdfContent_p.h"
#include "platform/report/PdfFonts_p.h"
#include "platform/report/PdfObjects_p.h"

#include <QDateTime>

// The writer assembles the document from its parts: the object file with its
// cross-reference (PdfObjects), the fonts (PdfFonts) and the pages' content
// with their images (PdfContent). Pages are written as they come; the
// objects every page refers to (page tree, resources) are numbered first and
// written last, once all fonts and images are known.

namespace r08::platform::report {

struct PdfWriter::Private {
    explicit Private(const QString& fileName)
        : file(fileName), catalog(file.newObject()), pageTree(file.newObject()), resources(file.newObject()),
          info(file.newObject()), content(file, fonts, images)
    {
    }

    pdf::ObjectFile file;
    const int catalog, pageTree, resources, info;
    pdf::FontSet fonts;
    pdf::ImageSet images;
    pdf::PageContent content;
    std::vector<int> pages;
};

PdfWriter::PdfWriter(const QString& fileName) : d(std::make_unique<Private>(fileName)) {}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Document& document, const Page& page)
{
    // Whole points, as paged devices size the paper, with the page model's
    // origin at the top of it.
    const QSize paper = pageLayout(document.pageSize).fullRectPoints().size();
    const QByteArray& operators = d->content.write(document, page, paper.height());
    d->fonts.number(d->file);
    const int contents = d->file.newObject(), pageObject = d->file.newObject();
    d->file.stream(contents, QByteArray(), operators);
    d->file.object(pageObject, "<< /Type /Page /Parent " + pdf::ref(d->pageTree) + " /MediaBox [0 0 "
                                   + QByteArray::number(double(paper.width()), 'f', 2) + ' '
                                   + QByteArray::number(double(paper.height()), 'f', 2) + "] /Resources "
                                   + pdf::ref(d->resources) + " /Contents " + pdf::ref(contents) + " >>");
    d->pages.push_back(pageObject);
}

void PdfWriter::commit(const Document& document)
{
    const QByteArray fonts = d->fonts.write(d->file);
    d->file.object(d->resources, "<< /ProcSet [/PDF /Text /ImageC] /Font <<" + fonts + " >> /XObject <<"
                                     + d->images.resources() + " >> >>");
    QByteArray kids;
    for (const int page : d->pages)
        kids += pdf::ref(page) + ' ';
    d->file.object(d->pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(d->pages.size())
                                    + " >>");
    // Fonts of PostScript outlines come in OpenType files, a PDF 1.6 feature.
    d->file.object(d->catalog, "<< /Type /Catalog /Pages " + pdf::ref(d->pageTree)
                                   + (d->fonts.embedsOpenType() ? " /Version /1.6" : "") + " >>");
    const QByteArray created = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    d->file.object(d->info, "<< /Title " + pdf::hexUtf16(document.name) + " /Creator "
                                + pdf::hexUtf16(document.name) + " /CreationDate (D:" + created + ") >>");
    d->file.commit(d->catalog, d->info, document.name.toUtf8() + created);
}

void writePdf(const Document& document, const QString& fileName)
{
    PdfWriter pdf(fileName);
    writePages(document, pdf);
}

} // namespace r08::platform::report
