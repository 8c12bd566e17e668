/*
 * Exercises the two ways a report leaves the program, on screen through PageViewer and on paper
 * through the print functions. The viewer produces the report by itself, while the printing tests
 * first produce a Document, set up the printer from it, and then choose the page range. PDF output
 * stands in for paper, so the result can be read back with PDF tools. Calls that block, such as
 * the printer dialog and the print loop, are watched from timers that fire inside their event
 * processing.
 */
#include "ReportFixtures.h"

#include "platform/report/PageViewer.h"
#include "platform/report/PrintJob.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QWidget>

using namespace r08::platform::report;
using namespace r08::testing;

TEST(Output, PrinterGetsTheChosenPageRange)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50}}, 1);
    Document doc;
    ASSERT_TRUE(produce(r.report, doc));
    // Four pages leave something out at both ends of the range 2 to 3: page 1 before it and page 4
    // after it.
    ASSERT_GE(doc.pages.size(), 4u);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    setUpPrinter(printer, doc);
    printer.setPrintRange(QPrinter::PageRange);
    // The range is set after setUpPrinter, so the test's choice is the last one made on the
    // printer.
    printer.setFromTo(2, 3);
    ASSERT_TRUE(printDocument(doc, printer));
    const QString info = programOutput(QStringLiteral("pdfinfo"), {printer.outputFileName()});
    // The newline after the 2 keeps a count such as 20 or 23 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    const QString text = pdfText(printer.outputFileName(), {});
    // Printed pages keep the numbers they have in the report, so the two-page job starts with
    // "Página 2" and has no "Página 1".
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página 1")));
}

TEST(PageViewer, ProducesNavigatesZoomsAndScrolls)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50}}, 1);
    PageViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    viewer.setReport(&r.report);
    // Both spies are attached before produce(), or the signals sent during production would be
    // missed.
    QSignalSpy pages(&viewer, &PageViewer::pageChanged);
    QSignalSpy status(&viewer, &PageViewer::statusChanged);
    ASSERT_TRUE(viewer.produce());
    const int count = viewer.pageCount();
    // With three pages, the step from page 1 to page 2 lands on a page that is neither first nor
    // last.
    ASSERT_GE(count, 3);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de %1").arg(count));
    EXPECT_FALSE(status.isEmpty());

    viewer.nextPage();
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    viewer.lastPage();
    viewer.nextPage();
    EXPECT_EQ(viewer.absolutePageNo(), count);
    // Page numbers out of range are clamped: count + 50 ends on the last page, and 0 ends on page
    // 1. The check on the signal holds whether or not a move to the page already shown emits
    // again.
    viewer.gotoPage(count + 50);
    EXPECT_EQ(pages.last().at(0).toInt(), count);
    viewer.gotoPage(0);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    viewer.priorPage();
    EXPECT_EQ(viewer.absolutePageNo(), 1);

    // The dead space lies on both sides of the page, so it is taken off twice to get the room that
    // is left for the page.
    const double width = viewer.viewport()->width() - 2 * viewer.deadSpace();
    viewer.setZoomMode(PageViewer::PageWidth);
    // The scale is in pixels per millimetre, so 297 and 210 are the page's width and height in
    // millimetres.
    EXPECT_NEAR(viewer.scale() * 297, width, 1);
    viewer.setZoomMode(PageViewer::WholePage);
    EXPECT_LE(viewer.scale() * 210, viewer.viewport()->height() - 2 * viewer.deadSpace() + 1);
    // A percentage set in another mode is only remembered. It takes effect when the mode becomes
    // Percentage, where 100 means the screen's dots per inch divided by 25.4; at 96 dpi that is
    // about 3.78 pixels per millimetre.
    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.zoomMode(), PageViewer::WholePage);
    viewer.setZoomMode(PageViewer::Percentage);
    EXPECT_NEAR(viewer.scale(), viewer.logicalDpiX() / 25.4, 1e-9);

    // Enlarged this far, the page is taller than the 600 pixel window, so there is something to
    // scroll.
    viewer.setZoomPercentage(150);
    EXPECT_TRUE(viewer.atTop());
    viewer.scrollDown(2);
    EXPECT_FALSE(viewer.atTop());
    viewer.scrollUp(1);
    viewer.scrollToBottom();
    EXPECT_TRUE(viewer.atBottom());
    viewer.scrollToTop();
    EXPECT_TRUE(viewer.atTop());
    viewer.scrollRight(3);
    viewer.scrollLeft(3);

    // A second production runs the events again.
    const int events = r.pageEvents;
    // The counter already holds the events of the first run, so it is compared with its earlier
    // value: one more event for each page.
    ASSERT_TRUE(viewer.produce());
    EXPECT_EQ(r.pageEvents, events + count);
    viewer.grab();
}

TEST(PageViewer, ShowsPagesAsTheyComeAndCanBeCancelled)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50, 50, 50}}, 1);
    PageViewer viewer;
    viewer.resize(600, 400);
    viewer.setReport(&r.report);
    std::vector<int> seenWhileProducing;
    // The slot runs inside produce() and cancels from there, as a click during production would.
    // Status texts sent while nothing is being produced are passed over, so the list holds page
    // counts seen during the run.
    QObject::connect(&viewer, &PageViewer::statusChanged, [&](const QString& text) {
        if (!viewer.isProducing())
            return;
        seenWhileProducing.push_back(viewer.pageCount());
        if (text.startsWith(QStringLiteral("Gerando página")))
            viewer.cancelProduction();
    });
    // Cancelling makes produce() return false but keeps the finished page: one page can be viewed
    // although the report does not count as produced.
    EXPECT_FALSE(viewer.produce());
    // This has to stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_FALSE(seenWhileProducing.empty());
    EXPECT_EQ(seenWhileProducing.back(), 1);  // page 1 was there to look at
    EXPECT_EQ(viewer.pageCount(), 1);
    EXPECT_FALSE(viewer.isProduced());
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Geração cancelada após a página 1"));
    viewer.setReport(nullptr);
    EXPECT_EQ(viewer.pageCount(), 0);
    EXPECT_FALSE(viewer.produce());
}

TEST(Output, PrintingAsksForThePrinterBeforeAnyEventRuns)
{
    ChamberReport r({{10}}, 1);
    bool ran = false;
    r.report.beforePrint = [&](Report&) { ran = true; };
    bool dialogSeen = false;
    // printReport blocks in its modal dialog, so the check is queued beforehand and runs in the
    // dialog's own event loop. Rejecting the dialog is what lets printReport return; it then
    // reports false and beforePrint has still not run.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            EXPECT_FALSE(ran);
            dialog->reject();
        }
    });
    EXPECT_FALSE(printReport(r.report));
    EXPECT_TRUE(dialogSeen);
    EXPECT_FALSE(ran);
}

// The cancel dialog counts the pages of the job, whatever their numbers in
// the report: pages 3 to 5 are pages 1 to 3 of 3.
TEST(Output, PrintProgressCountsPagesOfTheJob)
{
    ChamberReport r({{50, 50, 50, 50, 50, 50, 50, 50}}, 1);
    Document doc;
    ASSERT_TRUE(produce(r.report, doc));
    ASSERT_GE(doc.pages.size(), 5u);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("job.pdf")));
    setUpPrinter(printer, doc);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(3, 5);
    QWidget parent;
    QStringList labels;
    QTimer watch;
    watch.setInterval(0);
    // The timer can fire many times for one page, so a label is noted only when it differs from
    // the last one. The progress dialog is found as a child of the parent widget that is passed to
    // printDocument.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* progress = parent.findChild<QProgressDialog*>())
            if (labels.isEmpty() || labels.last() != progress->labelText())
                labels << progress->labelText();
    });
    watch.start();
    ASSERT_TRUE(printDocument(doc, printer, &parent));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Imprimindo página 1 de 3..."),
                                   QStringLiteral("Imprimindo página 2 de 3..."),
                                   QStringLiteral("Imprimindo página 3 de 3...")}));
}
