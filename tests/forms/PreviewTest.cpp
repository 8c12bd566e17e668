#include "forms/MessageBox.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview7.h"
#include "platform/Error.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PageViewer.h"
#include "platform/report/Report.h"
#include "tests/forms/FormTestSupport.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>
#include <QLabel>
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

// Runs `steps` inside the modal preview, then closes it with Esc; false when
// Execute did not return by itself.
bool runPreview(TCF_Preview7& preview, Report& report, const std::function<void()>& steps)
{
    bool closedByItself = true;
    QTimer::singleShot(0, &preview, [&] {
        steps();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, Qt::Key_Escape);
    });
    QTimer::singleShot(30000, &preview, [&] {
        closedByItself = false;
        preview.reject();
    });
    preview.Execute(report);
    return closedByItself;
}

bool waitProduced(TCF_Preview7& preview)
{
    return QTest::qWaitFor([&] { return preview.Executed && preview.ppViewer1->isProduced(); }, 10000);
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
    const bool closed = runPreview(preview, sample.report, [&] {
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
    EXPECT_TRUE(closed);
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
    const bool closed = runPreview(preview, sample.report, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts(MessageKind::Error).isEmpty(); }, 10000));
        QTest::qWait(50);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(messages.texts(MessageKind::Error), QStringList{QStringLiteral("Falha ao gerar o relatório.")});
        // Coming back to the box does not start it again.
        preview.ComboBoxZoom->setFocus();
        preview.NumEdit1->setFocus();
        QTest::qWait(50);
        EXPECT_EQ(sample.productions, 1);
    });
    EXPECT_TRUE(closed);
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
