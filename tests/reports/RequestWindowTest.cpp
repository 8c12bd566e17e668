#include "forms/MessageBox.h"
#include "forms/U_Preview7.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "platform/report/PageViewer.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace r08;
using namespace r08::reports;
using r08::testing::Scenario;

namespace {

class RequestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.db.exec("UPDATE PARAMETROS SET DATA_EMISSAO_RELATORIO = 1 WHERE CODIGO_EMPRESA = 1");
        s.db.insert("ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_EMPRESA", 1}});
        s.db.exec("UPDATE ENDERECO_ALMOXARIFADO SET CODIGO_ALMOXARIFADO = 1");
        for (int chamber : {101, 102, 110})
            s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", chamber}, {"DATA_ABATE", Scenario::kDay}});
        s.db.exec("UPDATE DESTINO_ABATE SET ATIVO = 1");
        s.carcass(1, 500, 1, 1, 101, 101);

        session = std::make_unique<r08::testing::FixtureSession>(s.db);
        search::F_PesquisaGlobal7Report = new search::TF_PesquisaGlobal7Report;
    }

    void TearDown() override
    {
        window.reset();
        delete search::F_PesquisaGlobal7Report;
        search::F_PesquisaGlobal7Report = nullptr;
        session.reset();
    }

    MapeamentoWindow& open(int version)
    {
        if (version == 6)
            window = std::make_unique<TF_RMapeamentoCamaraResfriamentoV6>(session::mainConnection(), search::F_PesquisaGlobal7Report);
        else
            window = std::make_unique<TF_RMapeamentoCamaraResfriamentoV8>(session::mainConnection(), search::F_PesquisaGlobal7Report);
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // Answers the next pick list: `answer` runs while it is shown and returns
    // whether to accept it. Records the codes it offered.
    void answerPick(std::function<bool(search::TF_PesquisaGlobal7Report&)> answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto* search = search::F_PesquisaGlobal7Report;
            ++picksShown;
            offered.clear();
            auto* rows = search->cdsMain();
            for (rows->first(); !rows->eof(); rows->next())
                offered << rows->field(1).asString();
            rows->first();
            if (answer(*search))
                search->accept();
            else
                search->reject();
        });
    }

    Scenario s;
    std::unique_ptr<r08::testing::FixtureSession> session;
    std::unique_ptr<MapeamentoWindow> window;
    r08::testing::MessageRecorder boxes;
    int picksShown = 0;
    QStringList offered;
};

TEST_F(RequestWindow, ShowsItsDefaults)
{
    auto& w = open(6);
    EXPECT_EQ(w.windowTitle(), QString("R08 - Mapeamento de Câmaras de Resfriamento"));
    EXPECT_EQ(w.cxDateEditDataAbate->date(), QDate::currentDate());
    // The current company's lines come first.
    EXPECT_EQ(w.DBLookupComboBoxLinha->currentText(), QString("Bovinos"));
    EXPECT_EQ(w.lineKey(), 10);
    for (QLabel* l : {w.lblDestinos, w.txtLote, w.txtCamara})
        EXPECT_EQ(l->text(), QString("<Todas>"));
    EXPECT_TRUE(w.chkExibirConformePara->isChecked());
    EXPECT_FALSE(w.chkExibirAssinatura->isChecked());
    EXPECT_TRUE(w.run().ImprimiDataEmissao);
    EXPECT_EQ(w.run().considerar_carcaca_A_AB, 1);

    // Tab order: line, date, destinations, lots, chambers, the two options.
    QWidget* expected[] = {w.cxDateEditDataAbate, w.edtDestinos, w.edtLote, w.edtCamara,
                           w.chkExibirConformePara, w.chkExibirAssinatura};
    QWidget* current = w.DBLookupComboBoxLinha;
    for (QWidget* next : expected) {
        current = current->nextInFocusChain();
        while (!(current->focusPolicy() & Qt::TabFocus) || current->isHidden() || current->parent() != next->parent()
               || !current->isEnabled())
            current = current->nextInFocusChain();
        // Sub-widgets of the date box and the memos come between; skip to the next control.
        while (current != next && current->parentWidget() != &w)
            current = current->nextInFocusChain();
        EXPECT_EQ(current, next) << next->objectName().toStdString();
    }
}

TEST_F(RequestWindow, EmissionFlagFollowsTheLineButBandModeDoesNot)
{
    auto& w = open(8);
    ASSERT_TRUE(w.run().ImprimiDataEmissao);
    // As the user does it: open the list, go down to the other line, Return.
    auto* box = w.DBLookupComboBoxLinha;
    box->setFocus();
    box->showPopup();
    QApplication::processEvents();
    auto* list = box->view();
    list->setCurrentIndex(list->model()->index(box->findData(20), 0));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.lineKey(), 20);
    EXPECT_FALSE(w.run().ImprimiDataEmissao);
    EXPECT_EQ(w.run().considerar_carcaca_A_AB, 1);
}

TEST_F(RequestWindow, PicksLeaveOutWhatTheMemoHoldsAndCancelChangesNothing)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    w.edtDestinos->setPlainText("EU");
    answerPick([](search::TF_PesquisaGlobal7Report&) { return true; });
    w.b_pesquisaDestino->click();
    EXPECT_EQ(offered, (QStringList{"CHI", "MI"}));
    // Two rows and no tick: the list comes back empty and the memo keeps its line.
    EXPECT_EQ(w.edtDestinos->toPlainText(), QString("EU"));

    w.edtDestinos->setPlainText("EU\nCHI");
    answerPick([](search::TF_PesquisaGlobal7Report&) { return true; });
    w.b_pesquisaDestino->click();
    EXPECT_EQ(offered, (QStringList{"MI"}));
    EXPECT_EQ(w.edtDestinos->toPlainText(), QString("EU\nCHI\nMI"));
    EXPECT_EQ(w.lblDestinos->text(), QString());

    answerPick([](search::TF_PesquisaGlobal7Report&) { return false; });
    w.edtCamara->setPlainText("1");
    w.btnCamara->click();
    EXPECT_EQ(offered, (QStringList{"2", "10"}));
    EXPECT_EQ(w.edtCamara->toPlainText(), QString("1"));
    EXPECT_EQ(w.txtCamara->text(), QString("<Todas>"));
}

TEST_F(RequestWindow, LotPickNeedsADate)
{
    auto& w = open(6);
    // The user empties the date box: all of it selected, then Delete.
    w.cxDateEditDataAbate->setFocus();
    w.cxDateEditDataAbate->selectAll();
    QTest::keyClick(w.cxDateEditDataAbate, Qt::Key_Delete);
    ASSERT_FALSE(w.cxDateEditDataAbate->hasDate());
    w.btnLote->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"Atenção! Informe a Data do Abate antes de informar o Lote. "}));
    EXPECT_EQ(picksShown, 0);

    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    answerPick([](search::TF_PesquisaGlobal7Report&) { return false; });
    w.btnLote->click();
    EXPECT_EQ(picksShown, 1);
    EXPECT_EQ(offered, (QStringList{"1", "2"}));
}

TEST_F(RequestWindow, F3WithAnyShiftStateOpensThePick)
{
    auto& w = open(8);
    int expected = 0;
    for (Qt::KeyboardModifiers shift : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                        Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        answerPick([](search::TF_PesquisaGlobal7Report&) { return false; });
        QTest::keyClick(w.edtDestinos, Qt::Key_F3, shift);
        EXPECT_EQ(picksShown, ++expected);
    }
}

TEST_F(RequestWindow, BlankLinesCountAsNothing)
{
    auto& w = open(6);
    w.edtLote->setPlainText("  \n\n\t");
    w.edtLoteExit(w.edtLote);
    EXPECT_EQ(w.txtLote->text(), QString("<Todos>"));
    w.edtDestinos->setPlainText(" \n");
    w.edtDestinosExit(w.edtDestinos);
    EXPECT_EQ(w.lblDestinos->text(), QString("<Todas>"));
    EXPECT_TRUE(MapeamentoWindow::countedLines(w.edtLote).isEmpty());
}

TEST_F(RequestWindow, AnInvalidIntegerStopsTheRunWithItsMessage)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    w.edtCamara->setPlainText("1\nabc");
    w.B_Visualiza->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"'abc' is not a valid integer value"}));
    EXPECT_FALSE(w.dataSets().cds_Relatorio.isOpen());
    EXPECT_FALSE(w.BotaoClicado);
}

TEST_F(RequestWindow, NothingFoundStopsTheRunAndASecondClickMeanwhileIsIgnored)
{
    auto& w = open(8);
    w.cxDateEditDataAbate->setDate(Scenario::kDay.addDays(1));
    // While the message is up, both buttons are clicked again.
    boxes.onMessage = [&](const auto&) {
        boxes.onMessage = nullptr;
        w.B_Visualiza->click();
        w.B_Imprime->click();
    };
    w.B_Visualiza->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"Nenhum Mapeamento Encontrado Nesta Data! "}));
    EXPECT_TRUE(w.dataSets().cds_Relatorio.isEmpty());
    EXPECT_FALSE(w.dataSets().cds_classificado.isOpen());
    EXPECT_FALSE(w.BotaoClicado);
}

TEST_F(RequestWindow, TheRunStagesTheFiltersAndOpensTheData)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    w.edtDestinos->setPlainText("EU\n \nCHI ");
    w.edtLote->setPlainText("1");
    ASSERT_TRUE(w.prepareRun());
    EXPECT_EQ(w.run().filtrarProcedencia, 1);
    EXPECT_EQ(w.run().filtrarLote, 1);
    // Destinations are staged and shown exactly as typed.
    EXPECT_EQ(w.run().listaProcedenciaFiltro, QString("EU, CHI "));
    EXPECT_EQ(w.run().listaLoteFiltro, QString("1"));
    platform::data::Query staged(session::mainConnection());
    staged.setSqlText("SELECT CARACTER FROM VORNA.CLAUSULA_IN WHERE CHAVE = 3 ORDER BY CARACTER");
    const platform::data::RowSet rows = staged.fetchAll();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, 0).toString(), QString("CHI "));
    EXPECT_EQ(rows.value(1, 0).toString(), QString("EU"));
    EXPECT_FALSE(static_cast<MapeamentoRunV6&>(w.run()).vCamara);

    w.edtDestinos->clear();
    w.edtLote->clear();
    ASSERT_TRUE(w.prepareRun());
    EXPECT_EQ(w.run().filtrarProcedencia, 0);
    EXPECT_EQ(w.run().listaProcedenciaFiltro, QString("<Todas>"));
    EXPECT_EQ(w.run().listaLoteFiltro, QString("<Todas>"));
    EXPECT_EQ(w.dataSets().cds_Relatorio.recordCount(), 1);
    EXPECT_EQ(w.dataSets().cds_classificado.recordCount(), 2);
    EXPECT_TRUE(w.dataSets().cds_Resumo.isOpen());
}

} // namespace

namespace {

// A picture of the window as the user gets it, kept beside the build for a look.
TEST_F(RequestWindow, Screenshot)
{
    auto& w = open(6);
    w.edtDestinos->setPlainText("EU\nCHI");
    w.edtDestinosExit(w.edtDestinos);
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), w.size());
    shot.save(QDir(qEnvironmentVariable("R08_BINARY_DIR", QDir::tempPath())).filePath("request-window-v6.png"));
}

} // namespace

namespace {

// The whole way of a preview: the run, the preview window, the pages in its
// view; Esc closes the window and the run ends.
TEST_F(RequestWindow, PreviewShowsTheReportOnce)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    int pages = 0;
    int polls = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<forms::TCF_Preview7*>(QApplication::activeModalWidget());
        if (++polls > 500) {
            if (preview)
                preview->reject();
            return;
        }
        if (!preview || !preview->ppViewer1->isProduced())
            return;
        pages = preview->ppViewer1->pageCount();
        preview->grab().save(
            QDir(qEnvironmentVariable("R08_BINARY_DIR", QDir::tempPath())).filePath("request-window-preview.png"));
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    poll.start();
    w.B_Visualiza->click();
    poll.stop();
    EXPECT_GE(pages, 2); // the chamber's page and the summary's
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    EXPECT_FALSE(w.BotaoClicado);
    EXPECT_EQ(w.findChildren<forms::TCF_Preview7*>().size(), 0) << "the preview is released";
}

} // namespace
