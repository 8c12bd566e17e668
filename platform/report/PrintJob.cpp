/*
 * Takes a report, or pages already made, to a printer. Both ways set the printer up and ask the
 * user first; a report is then produced into a document in memory, inside the caller's read scope,
 * and only a completed one goes on to be painted page by page. The same QPrinter travels through
 * all the steps, so the range and copies chosen in the dialog are read back from it when the pages
 * are sent. A cancel comes back as false, while a painter that cannot start throws Error.
 */
#include "platform/report/PrintJob.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/report/Engine.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

namespace r08::platform::report {

namespace {

// The context of this file's texts for translation.
struct PrintJob {
    Q_DECLARE_TR_FUNCTIONS(r08::platform::report::PrintJob)
};

void setUp(QPrinter& printer, const QSizeF& pageMm, const QString& documentName)
{
    // The page model measures from the edge of the paper, margins included, so the painter's
    // origin must be the paper's corner and not that of the printable area.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(pageMm));
    printer.setDocName(documentName);
}

} // namespace

void setUpPrinter(QPrinter& printer, const Document& document)
{
    setUp(printer, document.pageSize, document.name);
}

// The set-up holds whole thousandths of a millimetre: a width of 210000 becomes 210.0 mm, and
// dividing by 1000.0 keeps the fraction of odd sizes.
void setUpPrinter(QPrinter& printer, const Report& report)
{
    // Before the production: the page size comes from the report's set-up.
    setUp(printer, QSizeF(report.page.pageWidth() / 1000.0, report.page.pageHeight() / 1000.0),
          report.page.documentName);
}

// An empty document counts as printed: it returns true before the painter begins, so no job is
// started.
bool printDocument(const Document& document, QPrinter& printer, QWidget* parent)
{
    const int count = int(document.pages.size());
    if (count == 0)
        return true;
    int from = 1, to = count;
    // The range counts the document's pages from 1 and is clamped so that at least one is printed:
    // of 10 pages, 8 to 3 becomes 8 to 8, and 12 to 15 becomes 10 to 10. An end of 0 means up to
    // the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, count);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, from, count);
    }
    // A printer that makes copies itself gets the pages once. Otherwise the whole range is sent
    // again for each copy: pages 2 to 4 in 2 copies make (4 - 2 + 1) * 2 = 6 pages to send.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const int total = (to - from + 1) * copies;

    std::unique_ptr<QProgressDialog> progress;
    if (parent) {
        progress = std::make_unique<QProgressDialog>(QString(), PrintJob::tr("Cancelar"), 0, total, parent);
        progress->setWindowTitle(PrintJob::tr("Impressão"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(PrintJob::tr("Não foi possível iniciar a impressão."));
    const Renderer renderer(document);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // Taken from the paper the printer really reports, full page included; the one scale serves
    // both directions.
    const double pxPerMm = paper.width() / document.pageSize.width();
    int sent = 0;
    for (int c = 0; c < copies; ++c) {
        for (int i = from; i <= to; ++i) {
            if (progress) {
                // Pages of the job, whatever the report numbers of the pages sent.
                progress->setLabelText(PrintJob::tr("Imprimindo página %1 de %2...").arg(sent + 1).arg(total));
                // Set before the page is drawn, so the value stays below the total and the dialog
                // does not reset itself while pages remain.
                progress->setValue(sent);
                QApplication::processEvents();
                if (progress->wasCanceled()) {
                    printer.abort();
                    painter.end();
                    return false;
                }
            }
            // Beginning the painter already opens the first page; asking for one there too would
            // put out a blank sheet.
            if (sent > 0 && !printer.newPage()) {
                painter.end();
                return false;
            }
            renderer.draw(painter, i - 1, pxPerMm);
            ++sent;
        }
    }
    return painter.end();
}

namespace {

bool askForPrinter(QPrinter& printer, int lastPage, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setMinMax(1, lastPage);
    // The dialog fills its file box itself (the home or working folder) as it
    // shows; once shown, the box gets the place saving proposes too. Giving
    // the printer a file name instead would make it a PDF printer.
    const QString proposed = defaultFileName(printer.docName(), QStringLiteral("pdf"));
    // The timer fires once the event loop of exec() runs. With the dialog as its context, the call
    // is dropped if the dialog is gone by then, and a dialog without such a line edit is left
    // alone.
    QTimer::singleShot(0, &dialog, [&dialog, proposed] {
        if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(QDir::toNativeSeparators(proposed));
    });
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool printReport(Report& report, QWidget* parent, const ReadScope& scope)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, report);
    // The number of pages is not known before the production, so the range gets a wide upper bound
    // here; printDocument() clamps the choice to the pages made.
    if (!askForPrinter(printer, 9999, parent))
        return false;
    // A scope that refuses to begin is not ended either.
    if (scope.begin && !scope.begin())
        return false;
    Document doc;
    QProgressDialog progress(PrintJob::tr("Gerando o relatório..."), PrintJob::tr("Cancelar"), 0, 0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Starts the clock after which the dialog shows itself.
    progress.setValue(0);
    // Busy until the progress shows: the first pages may take a while.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Override cursors stack up, so the one set above needs exactly one restore, on every way out,
    // exceptions included.
    const ScopeExit restore([] { QApplication::restoreOverrideCursor(); });
    bool done = false;
    try {
        // Called after each page; returning false stops the production and leaves `done` false, so
        // nothing is printed.
        done = produce(report, doc, [&](const Document&, int pages) {
            progress.setLabelText(PrintJob::tr("Gerando página %1...").arg(pages));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (...) {
        // The failure is the one to tell; letting go of the read says nothing.
        if (scope.end) {
            try {
                scope.end(false);
            } catch (...) {
            }
        }
        throw;
    }
    // Reached after a cancel as well, with false; a failure has ended the scope above and does not
    // come here.
    if (scope.end)
        scope.end(done);
    progress.close();
    if (!done)
        return false;
    return printDocument(doc, printer, parent);
}

// A document named "Lista" with suffix "pdf" gives "Lista.pdf" in that folder. The path is
// returned even when the folder could not be made.
QString defaultFileName(const QString& documentName, const QString& suffix)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString name = documentName.isEmpty() ? QStringLiteral("Report") : documentName;
    return QDir(folder).filePath(name + u'.' + suffix);
}

bool printPages(const Document& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, document);
    // An empty document still gets the range 1 to 1, so that the upper bound does not fall below
    // the lower.
    if (!askForPrinter(printer, std::max(1, int(document.pages.size())), parent))
        return false;
    return printDocument(document, printer, parent);
}

} // namespace r08::platform::report
