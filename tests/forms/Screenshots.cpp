// Renders sample windows of the form framework to PNG files for a look:
//   forms_screenshots <directory> [ARCHIVE.r08]...
// Each report archive given is shown in the preview as a user finds it: the
// outline beside the pages with a search hit marked, then the thumbnails.
// QT_QPA_PLATFORM chooses the platform (offscreen when unset; xcb under xvfb-run).
#include "forms/C_Print_Form7.h"
#include "forms/Language.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview7.h"
#include "platform/report/Archive.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/OutlineView.h"
#include "platform/report/Page.h"
#include "platform/report/PageViewer.h"
#include "platform/report/Report.h"
#include "platform/report/ThumbnailView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace r08::forms;

namespace {

// Fills a request window with one control of several kinds, placed by pixel coordinates, and saves
// its picture. The form is the parent of the controls and deletes them when it goes out of scope.
void printWindow(const QDir& dir)
{
    TCF_Print_Form7 form;
    form.setWindowTitle(QStringLiteral("Amostra"));
    auto* label = new QLabel(QStringLiteral("Lote"), &form);
    label->move(40, 55);
    auto* memo = new QPlainTextEdit(&form);
    memo->setGeometry(80, 52, 81, 72);
    memo->setPlainText(QStringLiteral("12\n15"));
    auto* number = new TNumEdit(&form);
    number->setGeometry(200, 52, 100, 21);
    number->setValue(1234.5);
    auto* check = new QCheckBox(QStringLiteral("Exibir Assinaturas"), &form);
    check->setGeometry(80, 140, 141, 17);
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(200, 90, 100, 21);
    // The controls are created before this call because a child added to a window already visible
    // stays hidden until it is shown itself.
    form.show();
    edit->setFocus();
    // No event loop runs here, so the pending show and focus events are handled by hand before the
    // picture is taken.
    QApplication::processEvents();
    form.grab().save(dir.filePath(QStringLiteral("print-window.png")));
}

// Builds a small report over rows held in memory and photographs its preview. The pictures are
// taken by a timer callback queued before Execute, which relies on Execute running an event loop
// until the callback closes the window.
void previewWindow(const QDir& dir)
{
    using namespace r08::platform::report;
    // Declared before the report, which keeps a pointer to it, so that it is destroyed after the
    // report.
    MemoryPipeline rows;
    std::vector<QVariantList> data;
    // Row 1 reads "Câmara 2 - lote 1001", row 7 wraps round to "Câmara 1 - lote 1007", and row 80
    // is "Câmara 4 - lote 1080".
    for (int i = 1; i <= 80; ++i)
        data.push_back({i, QStringLiteral("Câmara %1 - lote %2").arg(i % 7 + 1).arg(1000 + i)});
    rows.setData({QStringLiteral("N"), QStringLiteral("TEXTO")}, std::move(data));
    Report report(QStringLiteral("ppRel"), &rows);
    report.page.landscape = true;
    Band& header = report.addBand(Band::Kind::PageHeader, QStringLiteral("ppHeaderBand1"), mm(15));
    header.add<Label>(QStringLiteral("ppLabel1"), Box{0, 0, mm(200), mm(8)},
                      QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento")).font.pointSize = 14;
    Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand1"), mm(6));
    detail.add<DBText>(QStringLiteral("ppDBText1"), Box{0, 0, mm(20), mm(5)}, &rows, QStringLiteral("N"));
    // Starts at 25 mm, leaving 5 mm after the number column, which ends at 20 mm. The field names
    // given to both columns must match those passed to setData.
    detail.add<DBText>(QStringLiteral("ppDBText2"), Box{mm(25), 0, mm(120), mm(5)}, &rows, QStringLiteral("TEXTO"));
    Band& footer = report.addBand(Band::Kind::PageFooter, QStringLiteral("ppFooterBand1"), mm(8));
    footer.add<SystemValue>(QStringLiteral("ppSystemVariable1"), Box{0, 0, mm(40), mm(6)},
                            SystemValue::Value::PageCaption);

    TCF_Preview7 preview;
    // As a report run's preview has it (an archive's has none).
    preview.setSpreadsheetWriter([](const QString&) {});
    QTimer::singleShot(0, &preview, [&] {
        // The wait keeps handling events, so the report can be produced meanwhile. After ten
        // seconds it only warns, and the pictures are taken of whatever is there.
        if (!QTest::qWaitFor([&] { return preview.ppViewer1->isProduced(); }, 10000))
            qWarning("the sample report was not produced");
        QTest::qWait(100);
        preview.grab().save(dir.filePath(QStringLiteral("preview.png")));
        if (QWidget* bar = preview.findChild<QWidget*>(QStringLiteral("ToolBar1")))
            bar->grab().save(dir.filePath(QStringLiteral("preview-toolbar.png")));
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so the next line emits it by hand to reach what is connected to it.
        preview.ComboBoxZoom->setCurrentIndex(1);
        emit preview.ComboBoxZoom->activated(1);
        preview.SpeedButton5->click();
        QTest::qWait(100);
        preview.grab().save(dir.filePath(QStringLiteral("preview-whole-page-2.png")));
        // Ends the preview, so that Execute can return and the next window can be made.
        preview.close();
    });
    preview.Execute(report);
}

// A SISBOV number of the third page (the first text of 15 digits), to look for.
QString sisbovOn(const r08::platform::report::Document& doc, int page)
{
    // The page index counts from zero and is held to the last page: asked for 2 in a document of
    // two pages, it looks at index 1. When no text there has exactly 15 digits, the fallback word
    // is searched for instead.
    for (const auto& item : doc.pages[size_t(std::min<int>(page, int(doc.pages.size()) - 1))].items)
        if (item.text.size() == 15 && std::all_of(item.text.begin(), item.text.end(), [](QChar c) { return c.isDigit(); }))
            return item.text;
    return QStringLiteral("Câmara");
}

// Opens one archive in the preview and walks it through four states, saving a picture of each
// under the archive's file name without its last suffix. As in previewWindow, the steps are queued
// before the call that shows the window.
void archivePreview(const QDir& dir, const QString& archive)
{
    auto doc = std::make_shared<r08::platform::report::Document>(r08::platform::report::readArchive(archive));
    const QString name = QFileInfo(archive).completeBaseName();
    // Index 2 is the third page.
    const QString wanted = sisbovOn(*doc, 2);
    TCF_Preview7 preview;
    QTimer::singleShot(0, &preview, [&] {
        preview.resize(1400, 900);
        // Lets the new size and the layout settle before the outline is touched.
        QTest::qWait(200);
        // The second chamber in the outline, opened.
        if (QTreeWidgetItem* chamber = preview.TreeEstrutura->topLevelItem(1)) {
            // Skipped for an outline with fewer than two top entries, where topLevelItem(1) gives
            // null.
            chamber->setExpanded(true);
            preview.TreeEstrutura->setCurrentItem(chamber);
        }
        QTest::keyClick(preview.NumEdit1, Qt::Key_F, Qt::ControlModifier);
        preview.EditLocalizar->setText(wanted);
        QTest::qWait(300);
        preview.grab().save(dir.filePath(name + QStringLiteral("-outline-search.png")));
        // A lot number typed: digits turn "Palavra inteira" on; the page
        // zoomed where the hits stand, red rendering-plant cells among them.
        preview.EditLocalizar->clear();
        // Typed key by key, unlike the setText above, because only typing emits textEdited; a rule
        // that reacts to the user's typing would not see text set from code.
        QTest::keyClicks(preview.EditLocalizar, QStringLiteral("31"));
        // The entry is looked up by its caption, so its place in the list does not matter, and
        // activated is again emitted by hand.
        preview.ComboBoxZoom->setCurrentIndex(preview.ComboBoxZoom->findText(QStringLiteral("150%")));
        emit preview.ComboBoxZoom->activated(preview.ComboBoxZoom->currentIndex());
        QTest::keyClick(preview.EditLocalizar, Qt::Key_Return);
        QTest::qWait(300);
        preview.grab().save(dir.filePath(name + QStringLiteral("-whole-word.png")));
        // Hits on the red rendering-plant cells: outlined, not only tinted.
        preview.EditLocalizar->clear();
        QTest::keyClicks(preview.EditLocalizar, QStringLiteral("GRAX"));
        QTest::keyClick(preview.EditLocalizar, Qt::Key_Return);
        QTest::qWait(300);
        preview.grab().save(dir.filePath(name + QStringLiteral("-hit-on-red.png")));
        preview.PageControlNavegacao->setCurrentWidget(preview.ListMiniaturas);
        // A longer wait than the others, to give the thumbnails time to be drawn.
        QTest::qWait(800);
        preview.grab().save(dir.filePath(name + QStringLiteral("-thumbnails.png")));
        preview.close();
    });
    preview.ExecuteDocument(doc);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Language and font are set before the first window is built, so all the pictures share them.
    usePortuguese();
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    printWindow(dir);
    previewWindow(dir);
    // Archives start at the third argument: for "forms_screenshots out a.r08 b.r08" argc is 4 and
    // the loop takes 2 and 3. With no archive given it does not run, and only the two sample
    // windows are rendered.
    for (int i = 2; i < argc; ++i)
        archivePreview(dir, QString::fromLocal8Bit(argv[i]));
    return 0;
}
