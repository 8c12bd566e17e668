#pragma once

#include "platform/report/PageSink.h"

#include <QString>

#include <memory>

namespace r08::platform::report {

// Writes the page model straight to a PDF file, one page at a time: a page is
// written out when it is added and needs not be kept. Texts are set as whole
// strings in the Liberation fonts the engine measures with, embedded as
// subsets with their Unicode map, so text can be extracted and searched.
//
// The file is written beside its target and replaces it only on commit(); on
// any failure r08::Error is thrown and an earlier file of that name is left as
// it was (also when the writer is destroyed uncommitted).
class PdfWriter : public PageSink {
public:
    explicit PdfWriter(const QString& fileName);
    ~PdfWriter() override;
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Writes `page`, drawn with the fonts and page size of `document`.
    void addPage(const Document& document, const Page& page) override;
    // Writes the fonts and the document's name, and puts the file in place.
    void commit(const Document& document) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Writes all pages of a document to a PDF file, whole or not at all (see
// PdfWriter).
void writePdf(const Document& document, const QString& fileName);

} // namespace r08::platform::report
