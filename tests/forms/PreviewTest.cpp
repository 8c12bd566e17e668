#include "forms/Language.h"
#include "forms/MessageBox.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview7.h"
#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/report/Archive.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/OutlineView.h"
#include "platform/report/Page.h"
#include "platform/report/PageSink.h"
#include "platform/report/PageViewer.h"
#include "platform/report/Report.h"
#include "platform/report/TextSearch.h"
#include "tests/forms/FormTestSupport.h"
#include "tests/support/MessageRecorder.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSettings>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using namespace r08::forms;
using namespace r08::platform::report;

namespace {

// A plain list report of some pages; counts how often it is produced.
struct SampleReport {
    MemoryPipeline rows;
    Report report{QStringLiteral("ppRel"), &rows};
    int productions = 0;
    bool fail = false;

    explicit SampleReport(int count = 150)
    {
        std::vector<QVariantList> data;
        for (int i = 1; i <= count; ++i)
            data.push_back({i, QStringLiteral("Linha %1").arg(i)});
        rows.setData({QStringLiteral("N"), QStringLiteral("TEXTO")}, std::move(data));
        Band& header = report.addBand(Band::Kind::PageHeader, QStringLiteral("ppHeaderBand1"), mm(15));
        header.add<Label>(QStringLiteral("ppLabel1"), Box{0, 0, mm(120), mm(8)}, QStringLiteral("Relatório de amostra"))
            .font.pointSize = 14;
        Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand1"), mm(8));
        detail.add<DBText>(QStringLiteral("ppDBText1"), Box{0, 0, mm(20), mm(6)}, &rows, QStringLiteral("N"));
        detail.add<DBText>(QStringLiteral("ppDBText2"), Box{mm(25), 0, mm(80), mm(6)}, &rows, QStringLiteral("TEXTO"));
        Band& footer = report.addBand(Band::Kind::PageFooter, QStringLiteral("ppFooterBand1"), mm(8));
        footer.add<SystemValue>(QStringLiteral("ppSystemVariable1"), Box{0, 0, mm(40), mm(6)},
                                SystemValue::Value::PageCaption);
        report.beforePrint = [this](Report&) {
            ++productions;
            if (fail)
                throw r08::Error(QStringLiteral("Falha ao gerar o relatório."));
        };
    }
};

// Runs `steps` inside the modal preview, then closes it with Esc. Fails the
// test unless the steps ran once, inside the window, and Execute returned by
// itself.
void runPreview(TCF_Preview7& preview, Report& report, const std::function<void()>& steps)
{
    int ran = 0;
    bool visibleWhenRun = false;
    bool timedOut = false;
    // Whatever of this call has not run when it returns never runs.
    QObject thisCall;
    QTimer::singleShot(0, &thisCall, [&] {
        ++ran;
        visibleWhenRun = preview.isVisible();
        steps();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, Qt::Key_Escape);
    });
    QTimer::singleShot(30000, &thisCall, [&] {
        timedOut = true;
        preview.reject();
    });
    preview.Execute(report);
    EXPECT_EQ(ran, 1) << "the steps ran " << ran << " times in the preview";
    EXPECT_TRUE(visibleWhenRun) << "the preview was not on screen";
    EXPECT_FALSE(timedOut) << "the preview did not close by itself";
}

// All pages there, and taken in by the outline, the thumbnails and the search.
bool waitProduced(TCF_Preview7& preview)
{
    const bool produced =
        QTest::qWaitFor([&] { return preview.Executed && preview.ppViewer1->isProduced(); }, 10000);
    QCoreApplication::processEvents();
    return produced;
}

void chooseZoom(TCF_Preview7& preview, const QString& item)
{
    const int index = preview.ComboBoxZoom->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    preview.ComboBoxZoom->setCurrentIndex(index);
    emit preview.ComboBoxZoom->activated(index);
}

void typePage(TCF_Preview7& preview, int page)
{
    preview.NumEdit1->setFocus();
    preview.NumEdit1->selectAll();
    QTest::keyClicks(preview.NumEdit1, QString::number(page));
}

} // namespace

TEST(Preview, ProducesOnceShowsFirstPageAndNavigates)
{
    SampleReport sample;
    TCF_Preview7 preview;
    PageViewer* view = preview.ppViewer1;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        ASSERT_GE(view->pageCount(), 4);
        EXPECT_EQ(view->absolutePageNo(), 1);
        EXPECT_EQ(view->zoomMode(), PageViewer::PageWidth);
        EXPECT_EQ(preview.ComboBoxZoom->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("1"));
        EXPECT_NE(preview.L_Status->text(), QStringLiteral("..."));

        preview.SpeedButton5->click();
        EXPECT_EQ(view->absolutePageNo(), 2);
        EXPECT_EQ(preview.NumEdit1->Value(), 2);
        preview.SpeedButton6->click();
        EXPECT_EQ(view->absolutePageNo(), view->pageCount());
        preview.SpeedButton4->click();
        EXPECT_EQ(view->absolutePageNo(), view->pageCount() - 1);
        preview.SpeedButton3->click();
        EXPECT_EQ(view->absolutePageNo(), 1);
        EXPECT_EQ(preview.NumEdit1->Value(), 1);

        // Enter, or leaving the box, goes to the typed page.
        typePage(preview, 3);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(view->absolutePageNo(), 3);
        typePage(preview, 2);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(preview.ComboBoxZoom->hasFocus());
        EXPECT_EQ(view->absolutePageNo(), 2);
        // Ctrl+G brings the focus back without producing again.
        QTest::keyClick(preview.ComboBoxZoom, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());

        // A page beyond the last: the box takes the number of the page shown.
        typePage(preview, 999);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(preview.NumEdit1->Value(), view->absolutePageNo());
        EXPECT_EQ(sample.productions, 1);
    });
    EXPECT_FALSE(preview.isVisible());
}

TEST(Preview, ZoomKeepsFocusInTheBoxWithoutProducingAgain)
{
    SampleReport sample;
    TCF_Preview7 preview;
    PageViewer* view = preview.ppViewer1;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        const QStringList items{QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                                QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                                QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                                QStringLiteral("150%")};
        ASSERT_EQ(preview.ComboBoxZoom->count(), items.size());
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(preview.ComboBoxZoom->itemText(i), items[i]);

        preview.ComboBoxZoom->setFocus();
        chooseZoom(preview, QStringLiteral("Tamanho Normal"));
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        const double normal = view->scale();
        chooseZoom(preview, QStringLiteral("50%"));
        EXPECT_NEAR(view->scale(), normal / 2, 1e-9);
        chooseZoom(preview, QStringLiteral("100%"));
        EXPECT_EQ(view->zoomMode(), PageViewer::Percentage);
        EXPECT_EQ(view->zoomPercentage(), 100);
        EXPECT_DOUBLE_EQ(view->scale(), normal);
        chooseZoom(preview, QStringLiteral("Página Inteira"));
        EXPECT_EQ(view->zoomMode(), PageViewer::WholePage);
        chooseZoom(preview, QStringLiteral("Largura da Página"));
        EXPECT_EQ(view->zoomMode(), PageViewer::PageWidth);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        EXPECT_EQ(sample.productions, 1);
    });
}

TEST(Preview, PageKeysScrollAndTurnPages)
{
    SampleReport sample;
    TCF_Preview7 preview;
    PageViewer* view = preview.ppViewer1;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        // At page width an A4 page is taller than the view.
        ASSERT_FALSE(view->atBottom());
        TNumEdit* box = preview.NumEdit1;

        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view->absolutePageNo(), view->pageCount());
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(view->absolutePageNo(), 1);

        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_FALSE(view->atTop());
        QTest::keyClick(box, Qt::Key_Home);
        EXPECT_TRUE(view->atTop());
        QTest::keyClick(box, Qt::Key_End);
        EXPECT_TRUE(view->atBottom());
        EXPECT_EQ(view->absolutePageNo(), 1);

        // Page Down at the bottom: the next page, from its top.
        QTest::keyClick(box, Qt::Key_PageDown);
        EXPECT_EQ(view->absolutePageNo(), 2);
        EXPECT_TRUE(view->atTop());
        EXPECT_EQ(box->Value(), 2);
        // Page Up at the top: the prior page, from its bottom.
        QTest::keyClick(box, Qt::Key_PageUp);
        EXPECT_EQ(view->absolutePageNo(), 1);
        EXPECT_TRUE(view->atBottom());
        // Not at the top: scrolls within the page.
        QTest::keyClick(box, Qt::Key_PageUp);
        EXPECT_EQ(view->absolutePageNo(), 1);
        EXPECT_FALSE(view->atBottom());
        // On the first page at the top: stays, shows the bottom.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_PageUp);
        EXPECT_EQ(view->absolutePageNo(), 1);
        EXPECT_TRUE(view->atBottom());
        // On the last page at the bottom: stays, shows the top.
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_PageDown);
        EXPECT_EQ(view->absolutePageNo(), view->pageCount());
        EXPECT_TRUE(view->atTop());
    });
}

TEST(Preview, ProductionFailureIsShownAndTheWindowStaysOpen)
{
    r08::testing::MessageRecorder messages;
    SampleReport sample;
    sample.fail = true;
    TCF_Preview7 preview;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts(MessageKind::Error).isEmpty(); }, 10000));
        // Whatever the failure queued has been handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.ppViewer1->isProducing(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(messages.texts(MessageKind::Error), QStringList{QStringLiteral("Falha ao gerar o relatório.")});
        // Coming back to the box does not start it again.
        preview.ComboBoxZoom->setFocus();
        preview.NumEdit1->setFocus();
        QCoreApplication::processEvents();
        EXPECT_FALSE(preview.ppViewer1->isProducing());
        EXPECT_EQ(sample.productions, 1);
    });
}

TEST(Preview, EscWhileProducingStopsTheProduction)
{
    SampleReport sample(3000);
    TCF_Preview7 preview;
    PageViewer* view = preview.ppViewer1;
    bool pressed = false;
    QObject::connect(view, &PageViewer::statusChanged, &preview, [&] {
        if (pressed || !view->isProducing())
            return;
        pressed = true;
        // Delivered by the production's own event processing.
        QTimer::singleShot(0, &preview, [&] { QTest::keyClick(preview.NumEdit1, Qt::Key_Escape); });
    });
    QTimer::singleShot(30000, &preview, &QDialog::reject);
    preview.Execute(sample.report);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(view->isProducing());
    EXPECT_FALSE(view->isProduced());
    EXPECT_LT(view->pageCount(), 3000 / 29);
}

namespace {

// The file dialog of a save, as the user fills it in: checks where it starts,
// types a name (or keeps the one offered) and presses Enter.
// Counts in `answered` the dialogs it answered.
void answerSaveDialog(int& answered, const std::function<void(QFileDialog&)>& check,
                      const QString& typedName = QString())
{
    QTimer::singleShot(0, [=, &answered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog) << "no file dialog";
        ++answered;
        check(*dialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        if (!typedName.isEmpty()) {
            name->selectAll();
            QTest::keyClicks(name, typedName);
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
}

QString pdfInfo(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Ctrl+F, a text, then Enter, F3 and Shift+F3 step from hit to hit across the
// pages; the count says where the user stands.
TEST(Preview, FindsATextAndStepsThroughItsHitsAcrossPages)
{
    SampleReport sample;
    TCF_Preview7 preview;
    PageViewer* view = preview.ppViewer1;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        QTest::keyClick(preview.NumEdit1, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(preview.EditLocalizar->hasFocus());
        // "Linha 1", "Linha 10" to "Linha 19", "Linha 100" to "Linha 150".
        QTest::keyClicks(preview.EditLocalizar, QStringLiteral("LINHA 1"));
        EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("1 de 62"));
        EXPECT_EQ(view->absolutePageNo(), 1);
        const auto& hits = preview.search().hits();
        ASSERT_EQ(hits.size(), 62u);
        QTest::keyClick(preview.EditLocalizar, Qt::Key_Return);
        EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("2 de 62"));
        // On to the first hit of a later page: the view follows.
        int steps = 1;
        while (hits[size_t(preview.search().current())].page == 0 && steps < 62) {
            QTest::keyClick(preview.EditLocalizar, Qt::Key_F3);
            ++steps;
        }
        const int page = hits[size_t(preview.search().current())].page + 1;
        EXPECT_GT(page, 1);
        EXPECT_EQ(view->absolutePageNo(), page);
        EXPECT_EQ(preview.NumEdit1->Value(), page);
        EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("%1 de 62").arg(steps + 1));
        QTest::keyClick(preview.EditLocalizar, Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("%1 de 62").arg(steps));
        EXPECT_EQ(view->absolutePageNo(), hits[size_t(preview.search().current())].page + 1);
        // Shift+Enter goes back too; before the first comes the last.
        preview.search().setCurrent(0);
        QTest::keyClick(preview.EditLocalizar, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("62 de 62"));
        EXPECT_EQ(view->absolutePageNo(), hits.back().page + 1);

        // The current hit is marked on the page: orange where the text stands.
        const QRectF hit = preview.search().hitRect(*view->document(), hits.back());
        const QRect where = view->pageRect(hits.back().page);
        const QPoint centre(where.left() + int(hit.center().x() * view->scale()),
                            where.top() + int(hit.center().y() * view->scale()));
        const QImage shown = view->viewport()->grab().toImage();
        ASSERT_TRUE(shown.rect().contains(centre));
        const QColor marked = shown.pixelColor(centre);
        EXPECT_GT(marked.red(), 200);
        EXPECT_LT(marked.blue(), 150);

        QTest::keyClicks(preview.EditLocalizar, QStringLiteral("zz"));
        EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("nenhuma ocorrência"));
    });
}

// A search typed while the pages are still being made finds the hits of the
// pages that come afterwards.
TEST(Preview, FindsHitsOnPagesStillBeingProduced)
{
    SampleReport sample(3000);
    TCF_Preview7 preview;
    PageViewer* view = preview.ppViewer1;
    bool typed = false;
    int pagesWhenTyped = 0;
    QObject::connect(view, &PageViewer::pagesAdded, &preview, [&](int count) {
        if (typed)
            return;
        typed = true;
        pagesWhenTyped = count;
        preview.EditLocalizar->setText(QStringLiteral("Linha 2999"));
    });
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        EXPECT_TRUE(typed);
        EXPECT_LT(pagesWhenTyped, view->pageCount());
        ASSERT_EQ(preview.search().hits().size(), 1u);
        EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("1 de 1"));
        EXPECT_EQ(view->absolutePageNo(), view->pageCount()) << "the hit that came was shown";
    });
}

// Save as PDF offers "Report.pdf" in the user's documents folder (made when
// missing); the archive saved from the same window opens again in a preview
// with the same pages, and the outline and thumbnails beside them.
TEST(Preview, SavesAsPdfAndAsArchiveThatOpensAgain)
{
    QTemporaryDir home;
    const QString documents = home.filePath(QStringLiteral("Documentos do usuário"));
    {
        QFile dirs(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
    }
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    ASSERT_FALSE(QDir(documents).exists());

    SampleReport sample;
    TCF_Preview7 preview;
    PageViewer* view = preview.ppViewer1;
    const QString archive = QDir(documents).filePath(QStringLiteral("mapa.r08"));
    Document shown;
    int dialogs = 0;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        ASSERT_TRUE(preview.B_Salva->isEnabled());
        shown = *view->document();
        answerSaveDialog(dialogs, [&](QFileDialog& dialog) {
            EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(documents).absolutePath());
            ASSERT_EQ(dialog.selectedFiles().size(), 1);
            EXPECT_EQ(QFileInfo(dialog.selectedFiles().first()).fileName(), QStringLiteral("Report.pdf"));
            EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("PDF (*.pdf)"));
        });
        QTest::mouseClick(preview.B_Salva, Qt::LeftButton);
        EXPECT_EQ(dialogs, 1);
        const QString pdf = QDir(documents).filePath(QStringLiteral("Report.pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("Pages:           %1").arg(view->pageCount())))
            << pdfInfo(pdf).toStdString();
        EXPECT_TRUE(preview.L_Status->text().contains(QStringLiteral("Report.pdf")));

        answerSaveDialog(
            dialogs,
            [&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Arquivo do relatório (*.r08)"));
                EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName(), QStringLiteral("Report.r08"));
            },
            QStringLiteral("mapa"));
        // Back in the preview after the first dialog.
        QApplication::setActiveWindow(&preview);
        QTest::keyClick(preview.NumEdit1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(dialogs, 2);
    });
    EXPECT_EQ(dialogs, 2);
    ASSERT_TRUE(QFile::exists(archive)) << "the suffix of the chosen type is added";

    // Opened again, without the report: the same pages, printable and searchable.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* again = qobject_cast<TCF_Preview7*>(QApplication::activeModalWidget());
        ASSERT_TRUE(again);
        // Closed however the checks end.
        const r08::ScopeExit close([again] { again->reject(); });
        // The outline takes the pages in once the window is up.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return again->TreeEstrutura->topLevelItemCount() == 1
                    && again->TreeEstrutura->topLevelItem(0)->childCount() == int(shown.pages.size());
            },
            10000));
        const Document* doc = again->ppViewer1->document();
        ASSERT_TRUE(doc);
        EXPECT_FALSE(again->ppViewer1->report());
        EXPECT_TRUE(again->ppViewer1->isProduced());
        ASSERT_EQ(doc->pages.size(), shown.pages.size());
        for (size_t p = 0; p < shown.pages.size(); ++p) {
            ASSERT_EQ(doc->pages[p].items.size(), shown.pages[p].items.size());
            for (size_t i = 0; i < shown.pages[p].items.size(); ++i) {
                EXPECT_EQ(doc->pages[p].items[i].element, shown.pages[p].items[i].element);
                EXPECT_EQ(doc->pages[p].items[i].text, shown.pages[p].items[i].text);
                EXPECT_EQ(doc->pages[p].items[i].rect, shown.pages[p].items[i].rect);
            }
        }
        ASSERT_EQ(again->TreeEstrutura->topLevelItemCount(), 1);
        EXPECT_EQ(again->TreeEstrutura->topLevelItem(0)->childCount(), int(shown.pages.size()));
        EXPECT_TRUE(again->B_Salva->isEnabled());
        again->EditLocalizar->setText(QStringLiteral("Linha 150"));
        EXPECT_EQ(again->L_Localizar->text(), QStringLiteral("1 de 1"));
        checked = true;
    });
    PreviewArchive(archive);
    EXPECT_TRUE(checked);

    // A damaged archive is told, before any window shows.
    QFile cut(archive);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() / 2);
    cut.close();
    try {
        PreviewArchive(archive);
        ADD_FAILURE() << "a cut archive was shown";
    } catch (const r08::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O arquivo \"%1\" está incompleto ou danificado.").arg(archive));
    }
}

// Qt's own texts (standard buttons, the calendar) in Brazilian Portuguese,
// whatever the machine's language.
TEST(Language, QtsOwnTextsAreInBrazilianPortuguese)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(usePortuguese()) << "Qt's translations (qt6-translations-l10n) are not installed";
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salvar"));
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().monthName(3), QStringLiteral("março"));
}

namespace {

// How often `needle` stands in the texts of the pages; with `whole`, only
// where no letter or digit touches it. An oracle apart from the search's own
// scanning: a regular expression over every text primitive.
int occurrences(const Document& doc, const QString& needle, bool whole)
{
    const QString bound = whole ? QStringLiteral("(?<![\\p{L}\\p{N}])%1(?![\\p{L}\\p{N}])")
                                : QStringLiteral("%1");
    // Overlapping hits count as the search counts them: one after the other.
    const QRegularExpression re(bound.arg(QRegularExpression::escape(needle)),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    int n = 0;
    for (const Page& page : doc.pages)
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Kind::Text)
                for (auto it = re.globalMatch(p.text); it.hasNext(); it.next())
                    ++n;
    return n;
}

void clearWholeWordsChoice()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08").remove("Visualizacao/PalavraInteira");
}

} // namespace

// "Palavra inteira": digits typed turn it on, and the count is that of the
// whole tokens of the pages; the user's own click is kept for the next preview.
TEST(Preview, WholeWordSearchCountsTheTokensOfThePages)
{
    clearWholeWordsChoice();
    SampleReport sample;
    {
        TCF_Preview7 preview;
        runPreview(preview, sample.report, [&] {
            ASSERT_TRUE(waitProduced(preview));
            const Document& doc = *preview.ppViewer1->document();
            EXPECT_FALSE(preview.ChkPalavraInteira->isChecked());
            QTest::keyClick(preview.NumEdit1, Qt::Key_F, Qt::ControlModifier);
            QTest::keyClicks(preview.EditLocalizar, QStringLiteral("1"));
            EXPECT_TRUE(preview.ChkPalavraInteira->isChecked()) << "digits alone turn it on";
            // "1" as a row number, and in "Linha 1" and "Página 1 de N".
            const int whole = occurrences(doc, QStringLiteral("1"), true);
            const int anywhere = occurrences(doc, QStringLiteral("1"), false);
            ASSERT_GT(anywhere, whole);
            EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("1 de %1").arg(whole));
            QTest::keyClicks(preview.EditLocalizar, QStringLiteral("2"));
            EXPECT_EQ(preview.L_Localizar->text(),
                      QStringLiteral("1 de %1").arg(occurrences(doc, QStringLiteral("12"), true)));

            // Off by a click: every "12", also inside 112 and 120.
            QTest::mouseClick(preview.ChkPalavraInteira, Qt::LeftButton);
            EXPECT_FALSE(preview.ChkPalavraInteira->isChecked());
            EXPECT_EQ(preview.L_Localizar->text(),
                      QStringLiteral("1 de %1").arg(occurrences(doc, QStringLiteral("12"), false)));

            // A word: the user's own choice (off); clicked on, "Linha 1" no
            // longer finds "Linha 10".
            preview.EditLocalizar->clear();
            QTest::keyClicks(preview.EditLocalizar, QStringLiteral("linha 1"));
            EXPECT_FALSE(preview.ChkPalavraInteira->isChecked());
            EXPECT_EQ(preview.L_Localizar->text(),
                      QStringLiteral("1 de %1").arg(occurrences(doc, QStringLiteral("Linha 1"), false)));
            QTest::mouseClick(preview.ChkPalavraInteira, Qt::LeftButton);
            EXPECT_EQ(occurrences(doc, QStringLiteral("Linha 1"), true), 1);
            EXPECT_EQ(preview.L_Localizar->text(), QStringLiteral("1 de 1"));
        });
    }
    TCF_Preview7 again;
    EXPECT_TRUE(again.ChkPalavraInteira->isChecked()) << "the click is remembered";
    EXPECT_TRUE(again.search().wholeWords());
    clearWholeWordsChoice();
}

// Pages opened from an archive say where the user stands, as produced pages
// do; a hit is outlined, so that it shows also on a red cell with white text.
TEST(Preview, ArchiveShowsItsPageAndHitsAreOutlinedOnEveryColour)
{
    MemoryPipeline rows;
    std::vector<QVariantList> data;
    for (int i = 0; i < 90; ++i)
        data.push_back({i % 2 == 0 ? QStringLiteral("31") : QStringLiteral("x")});
    rows.setData({QStringLiteral("T")}, std::move(data));
    Report report(QStringLiteral("ppRel"), &rows);
    Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand1"), mm(8));
    auto& red = detail.add<Shape>(QStringLiteral("ppShape1"), Box{0, 0, mm(40), mm(8)});
    red.fill = Qt::red;
    auto& white = detail.add<Shape>(QStringLiteral("ppShape2"), Box{mm(50), 0, mm(40), mm(8)});
    white.fill = Qt::white;
    auto& onRed = detail.add<DBText>(QStringLiteral("ppDBText1"), Box{mm(2), mm(1), mm(30), mm(6)}, &rows,
                                     QStringLiteral("T"));
    onRed.color = Qt::white;
    onRed.font.pointSize = 14;
    detail.add<DBText>(QStringLiteral("ppDBText2"), Box{mm(52), mm(1), mm(30), mm(6)}, &rows, QStringLiteral("T"))
        .font.pointSize = 14;
    Document doc;
    producePages(report, doc, {}, {}, true);
    ASSERT_GT(doc.pages.size(), 1u);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cores.r08"));
    writeArchive(doc, file);

    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TCF_Preview7*>(QApplication::activeModalWidget());
        ASSERT_TRUE(preview);
        const r08::ScopeExit close([preview] { preview->reject(); });
        PageViewer* view = preview->ppViewer1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible() && view->pageCount() > 0; }, 10000));
        EXPECT_EQ(preview->L_Status->text(), QStringLiteral("Página 1 de %1").arg(doc.pages.size()));

        preview->ComboBoxZoom->setCurrentIndex(preview->ComboBoxZoom->findText(QStringLiteral("150%")));
        emit preview->ComboBoxZoom->activated(preview->ComboBoxZoom->currentIndex());
        QTest::keyClicks(preview->EditLocalizar, QStringLiteral("31"));
        // Not the current hit: the first hit's red cell and the second's white one.
        preview->search().setCurrent(int(preview->search().hits().size()) - 1);
        view->updateHighlights();
        QApplication::processEvents();
        const QImage shown = view->viewport()->grab().toImage();
        for (int h : {0, 1}) {
            const SearchHit& hit = preview->search().hits()[size_t(h)];
            ASSERT_EQ(hit.page, 0);
            const QRectF mm = preview->search().hitRect(*view->document(), hit);
            const QRect where = view->pageRect(0);
            const double s = view->scale();
            const QRect box(QPoint(where.left() + int(mm.left() * s) - 4, where.top() + int(mm.top() * s) - 4),
                            QPoint(where.left() + int(mm.right() * s) + 4, where.top() + int(mm.bottom() * s) + 4));
            ASSERT_TRUE(shown.rect().contains(box)) << h;
            int dark = 0;
            int light = 0;
            for (int x = box.left(); x <= box.right(); ++x)
                for (int y : {box.top(), box.top() + 1, box.top() + 2, box.top() + 3, box.top() + 4}) {
                    const QColor c = shown.pixelColor(x, y);
                    dark += c.blue() > 90 && c.red() < 60 && c.green() < 60;
                    light += c.red() > 230 && c.green() > 230 && c.blue() > 230;
                }
            EXPECT_GT(dark, box.width() / 2) << "a dark ring over hit " << h;
            EXPECT_GT(light, box.width() / 2) << "a light ring over hit " << h;
        }
        checked = true;
    });
    PreviewArchive(file);
    EXPECT_TRUE(checked);
}

// Printing to a file and saving propose the same file: "Report.pdf" in the
// documents folder.
TEST(Preview, PrintToFileProposesTheFileSavingProposes)
{
    SampleReport sample(20);
    TCF_Preview7 preview;
    QString proposed;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog && dialog->objectName() == QStringLiteral("PrintDialog"));
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_TRUE(file);
            QTest::qWaitFor([&] { return file->text().endsWith(QStringLiteral(".pdf")); }, 5000);
            proposed = file->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
    });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(proposed, QDir::toNativeSeparators(QDir(documents).filePath(QStringLiteral("Report.pdf"))));
    EXPECT_EQ(preview.defaultSaveName(false), QDir(documents).filePath(QStringLiteral("Report.pdf")));
}

namespace {

// A stand-in for xdg-email on the PATH: records its arguments, a copy of the
// attachment and the modes of the attachment and its folder, and exits with
// $XDG_EXIT.
struct RecordingMailer {
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");

    explicit RecordingMailer(bool present = true)
    {
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        if (present) {
            QFile script(QDir(bin).filePath(QStringLiteral("xdg-email")));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n"
                         "rec=\"$(dirname \"$0\")/../record\"\n"
                         "printf '%s\\n' \"$@\" > \"$rec.args\"\n"
                         "for a; do last=$a; done\n"
                         "cp \"$last\" \"$rec.pdf\"\n"
                         "stat -c %a \"$last\" \"$(dirname \"$last\")\" > \"$rec.modes\"\n"
                         "exit ${XDG_EXIT:-0}\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // Nothing else of the PATH: no real mail program is reached.
        qputenv("PATH", (bin + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
        if (!present)
            qputenv("PATH", bin.toLocal8Bit());
    }
    ~RecordingMailer()
    {
        qputenv("PATH", oldPath);
        qunsetenv("XDG_EXIT");
    }
    QString record(const char* suffix) const
    {
        QFile f(dir.filePath(QStringLiteral("record.%1").arg(QString::fromLatin1(suffix))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

const QString kNoMailProgram = QStringLiteral(
    "Nenhum programa de e-mail foi encontrado neste computador para enviar o relatório.\n"
    "Deseja salvar o relatório em PDF para enviá-lo depois?");

} // namespace

// "E-mail" writes the pages to a private temporary PDF and hands it to the
// mail program as an attachment, by an argument list; a desktop without one
// is told so and offered to save the file.
TEST(Preview, EmailHandsAPrivatePdfToTheMailProgram)
{
    SampleReport sample(40);
    TCF_Preview7 preview;
    runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(waitProduced(preview));
        ASSERT_TRUE(preview.B_Email->isEnabled());
        {
            RecordingMailer mailer;
            QTest::mouseClick(preview.B_Email, Qt::LeftButton);
            const QStringList args = mailer.record("args").split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(args.size(), 5) << mailer.record("args").toStdString();
            EXPECT_EQ(args.mid(0, 2), (QStringList{"--utf8", "--subject"}));
            EXPECT_EQ(args[3], QStringLiteral("--attach"));
            EXPECT_EQ(QFileInfo(args[4]).fileName(), QStringLiteral("Report.pdf"));
            EXPECT_TRUE(mailer.record("pdf").startsWith(QStringLiteral("%PDF-")));
            EXPECT_TRUE(pdfInfo(mailer.dir.filePath("record.pdf")).contains(QStringLiteral("Pages:")));
            EXPECT_EQ(mailer.record("modes").split('\n', Qt::SkipEmptyParts), (QStringList{"600", "700"}));
            EXPECT_TRUE(QFile::exists(args[4])) << "kept for a composer that attaches it late";
            EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Relatório anexado a uma nova mensagem de e-mail"));

            // The menu entry does the same, with a file of its own.
            preview.MenuEmail->trigger();
            const QStringList second = mailer.record("args").split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(second.size(), 5);
            EXPECT_NE(second[4], args[4]);
            EXPECT_EQ(QFileInfo(second[4]).dir(), QFileInfo(args[4]).dir());
        }
        {
            // xdg-email there but no mail program behind it (its exit code 3):
            // told, and the file is saved where the user says.
            RecordingMailer mailer;
            qputenv("XDG_EXIT", "3");
            r08::testing::MessageRecorder boxes;
            boxes.expect(kNoMailProgram, QMessageBox::Yes);
            QTemporaryDir target;
            int dialogs = 0;
            // Armed once the box is up: the save dialog comes after it.
            boxes.onMessage = [&](const r08::testing::MessageRecorder::Message&) {
                answerSaveDialog(
                    dialogs, [&](QFileDialog& dialog) { dialog.setDirectory(target.path()); },
                    QStringLiteral("para-enviar"));
            };
            QTest::mouseClick(preview.B_Email, Qt::LeftButton);
            EXPECT_EQ(dialogs, 1);
            EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("para-enviar.pdf"))));
            const QStringList args = mailer.record("args").split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(args.size(), 5);
            EXPECT_FALSE(QFile::exists(args[4])) << "a file nobody took is removed";
        }
        {
            // No xdg-email at all; the offer declined.
            RecordingMailer mailer(false);
            r08::testing::MessageRecorder boxes;
            boxes.expect(kNoMailProgram, QMessageBox::No);
            QTest::mouseClick(preview.B_Email, Qt::LeftButton);
            EXPECT_EQ(boxes.texts(), QStringList{kNoMailProgram});
        }
    });
}
