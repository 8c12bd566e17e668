#include "forms/MessageBox.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview7.h"
#include "platform/Error.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "platform/report/Archive.h"
#include "platform/report/OutlineView.h"
#include "platform/report/Page.h"
#include "platform/report/PageViewer.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PicturesForALook.h"
#include "tests/support/QtPrinters.h"
#include "tests/reports/SpreadsheetCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QDeadlineTimer>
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
        // No choices remembered from another test.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08").clear();
    }

    void TearDown() override
    {
        // Checks inside an answer that never came prove nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(picksShown, picksArranged) << "pick lists answered of those arranged";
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
        window->setToday([this] { return today; });
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // Answers the next pick list: `answer` runs while it is shown and returns
    // whether to accept it. Records the codes it offered.
    void answerPick(std::function<bool(search::TF_PesquisaGlobal7Report&)> answer)
    {
        ++picksArranged;
        QTimer::singleShot(0, [this, answer] {
            auto* search = search::F_PesquisaGlobal7Report;
            if (!search->isVisible()) {
                ADD_FAILURE() << "the pick list is not on screen";
                return;
            }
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
    // Today for the windows' date rules: a fixed day, well after the
    // scenario's, so that no test depends on the machine's date.
    QDate today = QDate(2026, 3, 20);
    int picksArranged = 0;
    int picksShown = 0;
    QStringList offered;
};

TEST_F(RequestWindow, ShowsItsDefaults)
{
    auto& w = open(6);
    EXPECT_EQ(w.windowTitle(), QString("R08 - Mapeamento de Câmaras de Resfriamento"));
    EXPECT_EQ(w.cxDateEditDataAbate->date(), today);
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

// Text drawn in an area of a picture: its pixels darker than mid-grey.
int inkIn(const QImage& picture, const QRect& area)
{
    int ink = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += qGray(picture.pixel(x, y)) < 128;
    return ink;
}

// The window as the user gets it: every control whole inside it, each caption
// before the box it names, text drawn where there is text and none where a
// status is empty. The picture is left in the temporary folder for a look.
TEST_F(RequestWindow, AsDrawn)
{
    auto& w = open(6);
    w.edtDestinos->setPlainText("EU\nCHI");
    w.edtDestinosExit(w.edtDestinos);
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), w.size() * shot.devicePixelRatio());
    ASSERT_EQ(shot.devicePixelRatio(), 1.0);
    shot.save(r08::testing::pictureForALook("request-window-v6.png"));

    for (QWidget* control : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            EXPECT_TRUE(w.rect().contains(control->geometry())) << control->objectName().toStdString();
        }
    }
    const std::pair<QLabel*, QWidget*> captions[] = {{w.Label1, w.DBLookupComboBoxLinha},
                                                     {w.Label2, w.cxDateEditDataAbate},
                                                     {w.lblDestino, w.edtDestinos},
                                                     {w.lblLote, w.edtLote},
                                                     {w.lblCamara, w.edtCamara}};
    for (const auto& [caption, box] : captions) {
        EXPECT_LT(caption->geometry().right(), box->x()) << caption->objectName().toStdString();
        EXPECT_GE(caption->x(), 0) << caption->objectName().toStdString();
        EXPECT_GT(inkIn(shot, caption->geometry()), 0) << caption->objectName().toStdString();
    }
    const auto area = [&](QWidget* widget) { return QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()); };
    EXPECT_GT(inkIn(shot, area(w.edtDestinos->viewport())), 0) << "the destinations typed";
    EXPECT_EQ(inkIn(shot, area(w.lblDestinos)), 0) << "no <Todas> beside a list";
    EXPECT_GT(inkIn(shot, area(w.txtLote)), 0) << "<Todos> beside the empty lots";
    EXPECT_EQ(inkIn(shot, area(w.edtLote->viewport())), 0) << "no lots typed";
}

} // namespace

namespace {

// Runs a preview from the window and hands the preview to `steps` once its
// pages are all there; Esc closes it. Fails the test unless that happened
// exactly once.
void withPreview(reports::MapeamentoWindow& w, const std::function<void(forms::TCF_Preview7&)>& steps)
{
    QTimer poll;
    poll.setInterval(20);
    QDeadlineTimer deadline(60000);
    int ran = 0;
    bool gaveUp = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<forms::TCF_Preview7*>(QApplication::activeModalWidget());
        if (deadline.hasExpired()) {
            gaveUp = true;
            if (preview)
                preview->reject();
            return;
        }
        if (!preview || !preview->ppViewer1->isProduced())
            return;
        poll.stop();
        ++ran;
        steps(*preview);
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    poll.start();
    w.B_Visualiza->click();
    EXPECT_EQ(ran, 1) << "the preview with its pages came " << ran << " times";
    EXPECT_FALSE(gaveUp) << "no preview with its pages within a minute";
}

// The whole way of a preview: the run, the preview window, the pages in its
// view; Esc closes the window and the run ends.
TEST_F(RequestWindow, PreviewShowsTheReportOnce)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    int pages = 0;
    withPreview(w, [&](forms::TCF_Preview7& preview) {
        pages = preview.ppViewer1->pageCount();
        preview.grab().save(r08::testing::pictureForALook("request-window-preview.png"));
    });
    EXPECT_GE(pages, 2); // the chamber's page and the summary's
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    EXPECT_FALSE(w.BotaoClicado);
    EXPECT_EQ(w.findChildren<forms::TCF_Preview7*>().size(), 0) << "the preview is released";
}

// "Planilha" in the preview writes the rows of the production shown, as its
// pages print them, where the user says ("Report.xlsx" in the documents folder
// unless told otherwise); both versions.
TEST_F(RequestWindow, PreviewWritesTheSpreadsheetOfItsPages)
{
    s.db.exec("UPDATE REGISTRO_ABATE SET NUMERO_BRINCO = '0012345678901234'");
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        auto& w = open(version);
        w.cxDateEditDataAbate->setDate(Scenario::kDay);
        QTemporaryDir target;
        const QString xlsx = target.filePath("mapa.xlsx");
        platform::report::Document pages;
        QString proposed;
        withPreview(w, [&](forms::TCF_Preview7& preview) {
            pages = *preview.ppViewer1->document();
            ASSERT_TRUE(preview.B_Planilha->isEnabled());
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_TRUE(dialog) << "no file dialog";
                proposed = dialog->selectedFiles().value(0);
                dialog->setDirectory(target.path());
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(name);
                name->selectAll();
                QTest::keyClicks(name, "mapa");
                QTest::keyClick(name, Qt::Key_Return);
            });
            QTest::mouseClick(preview.B_Planilha, Qt::LeftButton);
            EXPECT_TRUE(preview.L_Status->text().contains("mapa.xlsx")) << preview.L_Status->text().toStdString();
        });
        EXPECT_EQ(QFileInfo(proposed).fileName(), QString("Report.xlsx"));
        EXPECT_EQ(QFileInfo(proposed).absolutePath(),
                  QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
        ASSERT_TRUE(QFile::exists(xlsx));
        const QJsonObject book = r08::testing::sheets::readWorkbook(xlsx);
        r08::testing::sheets::expectSheetsMatchPages(book, pages, true);
        const QJsonArray rows = r08::testing::sheets::sheet(book, "Carcaças").value("rows").toArray();
        ASSERT_EQ(rows.size(), 3) << "the carcass's two bands";
        for (int i : {1, 2})
            EXPECT_EQ(r08::testing::sheets::printed(rows.at(i).toArray().at(6)), QString("0012345678901234"));
        window.reset();
    }
}

} // namespace

namespace {

// The date box as the user types in it: from empty, over a selection, with
// and without the slashes; leaving it shows the date whole.
TEST_F(RequestWindow, TheDateBoxTakesADateTypedFromAnyState)
{
    auto& w = open(6);
    forms::DateEdit* box = w.cxDateEditDataAbate;
    const int year = today.year();
    struct {
        const char* start; // the box's text before; "*" selects it all, "" empties it
        const char* keys;
        const char* shown;  // after leaving the box
        QDate date;
    } cases[] = {
        {"", "04032026", "04/03/2026", QDate(2026, 3, 4)},
        {"", "04/03/2026", "04/03/2026", QDate(2026, 3, 4)},
        {"", "4/3/2026", "04/03/2026", QDate(2026, 3, 4)},
        {"", "040326", "04/03/2026", QDate(2026, 3, 4)},
        {"*", "31122025", "31/12/2025", QDate(2025, 12, 31)},
        {"*", "1.2.2026", "01/02/2026", QDate(2026, 2, 1)},
        {"*", "15/6", "15/06/", QDate(year, 6, 15)},
        {"*", "31022026", "31/02/2026", QDate()},
        {"*", "", "", QDate()},
    };
    for (const auto& c : cases) {
        box->setFocus();
        if (QByteArray(c.start) == "*")
            box->selectAll();
        else
            box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        if (QByteArray(c.start) == "*" && QByteArray(c.keys).isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->date(), c.date) << c.keys;
        // One Tab leaves the box for the next control.
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_TRUE(w.edtDestinos->hasFocus()) << c.keys;
        const QString shown = c.date.isValid() ? c.date.toString("dd/MM/yyyy") : QString::fromLatin1(c.shown);
        EXPECT_EQ(box->text(), shown) << c.keys << ": the date is not lost on leaving";
        EXPECT_EQ(box->holdsInvalidText(), !c.date.isValid() && !shown.isEmpty()) << c.keys;
    }
}

// An empty box's calendar opens at today's month, in Portuguese; a day chosen
// in it fills the box.
TEST_F(RequestWindow, TheCalendarOfAnEmptyBoxOpensAtTodaysMonth)
{
    auto& w = open(8);
    forms::DateEdit* box = w.cxDateEditDataAbate;
    box->setFocus();
    box->clearDate();
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_TRUE(box->calendarShown());
    QCalendarWidget* calendar = box->calendar();
    EXPECT_EQ(calendar->monthShown(), today.month());
    EXPECT_EQ(calendar->yearShown(), today.year());
    EXPECT_EQ(calendar->locale().monthName(12), QString("dezembro"));
    calendar->window()->grab().save(r08::testing::pictureForALook("date-box-calendar.png"));
    const QDate day(today.year(), today.month(), 10);
    calendar->setSelectedDate(day);
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    EXPECT_FALSE(box->calendarShown());
    EXPECT_EQ(box->date(), day);
}

// Without a date the run asks for one, instead of finding nothing.
TEST_F(RequestWindow, AnEmptyOrWrongDateAsksForTheDate)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setFocus();
    w.cxDateEditDataAbate->selectAll();
    QTest::keyClick(w.cxDateEditDataAbate, Qt::Key_Delete);
    w.B_Visualiza->click();
    EXPECT_EQ(boxes.texts(), QStringList{"Atenção! Informe a Data do Abate. "});
    EXPECT_FALSE(w.dataSets().cds_Relatorio.isOpen());
    EXPECT_TRUE(w.cxDateEditDataAbate->hasFocus());

    boxes.clear();
    QTest::keyClicks(w.cxDateEditDataAbate, "30022026");
    w.B_Imprime->click();
    EXPECT_EQ(boxes.texts(), QStringList{"Atenção! \"30/02/2026\" não é uma Data do Abate válida. "});
    EXPECT_FALSE(w.BotaoClicado);
}

// The last choices come back in the next window of the same version and
// user; a week-old date gives way to today, taking its lots along; a line the
// user may no longer choose gives way to the first.
// The choices a clerk makes come back (line, date, options), also after closing
// without a run; the filter lists never do, and a line only among the current
// company's lines.
TEST_F(RequestWindow, RemembersTheLastChoicesPerUserAndVersion)
{
    // A second line of company 1, listed after "Bovinos".
    s.db.insert("LINHA_PRODUCAO", {{"ID_LINHA_PRODUCAO", 30}, {"CODIGO_EMPRESA", 1}, {"DESCRICAO", "Zebuínos"},
                                   {"ATIVA", 1}, {"TIPO_PROCESSO", "M"}});
    const QString group = "Mapeamento/V8/" + session::mainConnection().userName().toUpper();
    {
        auto& w = open(8);
        ASSERT_EQ(w.DBLookupComboBoxLinha->itemData(1).toDouble(), 30);
        w.DBLookupComboBoxLinha->setFocus();
        QTest::keyClick(w.DBLookupComboBoxLinha, Qt::Key_Down);
        ASSERT_EQ(w.lineKey(), 30);
        w.cxDateEditDataAbate->setFocus();
        w.cxDateEditDataAbate->selectAll();
        QTest::keyClicks(w.cxDateEditDataAbate, Scenario::kDay.toString("dd/MM/yyyy"));
        w.edtDestinos->setFocus();
        QTest::keyClicks(w.edtDestinos, "EU");
        w.edtCamara->setFocus();
        QTest::keyClicks(w.edtCamara, "110");
        QTest::mouseClick(w.chkExibirConformePara, Qt::LeftButton);
        QTest::mouseClick(w.chkExibirAssinatura, Qt::LeftButton);
        // Closed without a run.
        QTest::mouseClick(w.B_Sair, Qt::LeftButton);
        ASSERT_FALSE(w.isVisible());
        window.reset();
    }
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08");
        EXPECT_EQ(settings.value(group + "/DataAbate").toString(), Scenario::kDay.toString(Qt::ISODate));
        EXPECT_EQ(settings.value(group + "/Linha").toDouble(), 30);
        EXPECT_FALSE(settings.contains(group + "/Camaras"));
    }

    const QDate recent = today.addDays(-3);
    struct {
        QDate date;
        double line;
        QDate shownDate;
        double shownLine;
    } cases[] = {
        {Scenario::kDay, 30, today, 30},  // older than a week: today, the line stays
        {recent, 30, recent, 30},
        {recent, 20, recent, 10},   // a line of another company: the first of this one
        {recent, 999, recent, 10},  // a line not offered
    };
    for (const auto& c : cases) {
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08");
            settings.beginGroup(group);
            settings.setValue("DataAbate", c.date.toString(Qt::ISODate));
            settings.setValue("Linha", c.line);
            // Lists kept by an earlier version of the window are not taken.
            settings.setValue("Destinos", "EU\nCHI");
            settings.setValue("Lotes", "7");
            settings.setValue("Camaras", "110");
        }
        auto& w = open(8);
        EXPECT_EQ(w.cxDateEditDataAbate->date(), c.shownDate);
        EXPECT_EQ(w.lineKey(), c.shownLine);
        EXPECT_EQ(w.run().considerar_carcaca_A_AB, 1);
        for (QPlainTextEdit* memo : {w.edtDestinos, w.edtLote, w.edtCamara})
            EXPECT_EQ(memo->toPlainText(), QString()) << memo->objectName().toStdString();
        EXPECT_EQ(w.lblDestinos->text(), QString("<Todas>"));
        EXPECT_EQ(w.txtCamara->text(), QString("<Todas>"));
        EXPECT_FALSE(w.chkExibirConformePara->isChecked());
        EXPECT_TRUE(w.chkExibirAssinatura->isChecked());
        window.reset();
    }

    // After SetEmpresa the remembered line is another company's: the window
    // opens on the new company's first line.
    session::Global_Library->SetEmpresa(2);
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08");
        settings.setValue(group + "/Linha", 30);
    }
    auto& other = open(8);
    EXPECT_EQ(other.lineKey(), 20);
    EXPECT_EQ(other.run().considerar_carcaca_A_AB, 0);
    window.reset();
    session::Global_Library->SetEmpresa(1);

    // The other version keeps its own.
    auto& v6 = open(6);
    EXPECT_EQ(v6.cxDateEditDataAbate->date(), today);
    EXPECT_EQ(v6.lineKey(), 10);
    EXPECT_TRUE(v6.chkExibirConformePara->isChecked());
}

// The date rules on their boundary days, over the turn of a year: a
// remembered date a week old still stands, a day older gives way to today
// (its lots with it); a date typed without its year, and an empty box's
// calendar, are of today's year.
TEST_F(RequestWindow, TheDateRulesReadTodayOnTheirBoundaryDays)
{
    today = QDate(2027, 1, 5);
    struct {
        QDate remembered;
        QDate shown;
    } cases[] = {
        {QDate(2027, 1, 5), QDate(2027, 1, 5)},    // today
        {QDate(2026, 12, 29), QDate(2026, 12, 29)}, // a week old
        {QDate(2026, 12, 28), QDate(2027, 1, 5)},   // a day more
        {QDate(2025, 12, 30), QDate(2027, 1, 5)},   // a year and a week
    };
    for (const auto& c : cases) {
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08");
            settings.beginGroup("Mapeamento/V6/" + session::mainConnection().userName().toUpper());
            settings.setValue("DataAbate", c.remembered.toString(Qt::ISODate));
        }
        auto& w = open(6);
        EXPECT_EQ(w.cxDateEditDataAbate->date(), c.shown) << c.remembered.toString(Qt::ISODate).toStdString();
        window.reset();
    }

    auto& w = open(8);
    forms::DateEdit* box = w.cxDateEditDataAbate;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "15/6");
    EXPECT_EQ(box->date(), QDate(2027, 6, 15));
    box->clearDate();
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_TRUE(box->calendarShown());
    EXPECT_EQ(box->calendar()->yearShown(), 2027);
    EXPECT_EQ(box->calendar()->monthShown(), 1);
    QTest::keyClick(box->calendar()->focusWidget() ? box->calendar()->focusWidget() : box->calendar(), Qt::Key_Escape);
}

// A search typed in one pick list stays there: the next pick opens with an
// empty search and all its rows; an empty list says why.
TEST_F(RequestWindow, EachPickOpensWithItsOwnSearchAndSaysWhyItIsEmpty)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    QString hint;
    answerPick([&](search::TF_PesquisaGlobal7Report& list) {
        list.Word_Search->setFocus();
        QTest::keyClicks(list.Word_Search, "zzz");
        QTest::keyClick(list.Word_Search, Qt::Key_Return);
        EXPECT_EQ(list.cdsMain()->recordCount(), 0);
        EXPECT_TRUE(list.lblListaVazia->isVisible());
        hint = list.lblListaVazia->text();
        return false;
    });
    w.b_pesquisaDestino->click();
    EXPECT_EQ(hint, QString("Nenhum registro atende à pesquisa."));

    QString search;
    answerPick([&](search::TF_PesquisaGlobal7Report& list) {
        search = list.Word_Search->text();
        EXPECT_FALSE(list.lblListaVazia->isVisible());
        return false;
    });
    w.btnLote->click();
    EXPECT_EQ(search, QString());
    EXPECT_EQ(offered, (QStringList{"1", "2"}));

    // No chamber opened on the day asked for.
    w.cxDateEditDataAbate->setDate(Scenario::kDay.addDays(1));
    answerPick([&](search::TF_PesquisaGlobal7Report& list) {
        EXPECT_TRUE(list.lblListaVazia->isVisible());
        hint = list.lblListaVazia->text();
        return false;
    });
    w.btnCamara->click();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(hint, QString("Nenhuma câmara da empresa desta linha foi aberta em 03/03/2026."));
    w.edtCamara->setPlainText("1");
    w.cxDateEditDataAbate->clearDate();
    answerPick([&](search::TF_PesquisaGlobal7Report& list) {
        hint = list.lblListaVazia->text();
        return false;
    });
    w.btnCamara->click();
    EXPECT_EQ(hint, QString("Informe a Data do Abate para ver as câmaras abertas nela. Os códigos que já estão "
                            "na lista não aparecem aqui."));
}

// The lot list: its columns as wide as their content, rows sorted by a click
// on a column's title and back to the list's own order at a second click.
TEST_F(RequestWindow, TheLotPickFitsItsColumnsAndSortsByTitle)
{
    s.companyLot(12);
    s.companyLot(3);
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    QStringList sorted, restored;
    answerPick([&](search::TF_PesquisaGlobal7Report& list) {
        QTableView* grid = list.cxGrid1;
        const int name = list.cdsMain()->fieldIndex("Propriedade Rural");
        const int sequence = list.cdsMain()->fieldIndex("Sequência");
        int longest = 0;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            longest = std::max(longest, grid->fontMetrics().horizontalAdvance(
                                            grid->model()->index(r, name).data().toString()));
        EXPECT_GE(grid->columnWidth(name), longest) << "the producer's name is not cut";
        EXPECT_LE(grid->columnWidth(sequence), std::max(50, grid->horizontalHeader()->sectionSizeHint(sequence)) + 2)
            << "the number column is not stretched";
        const auto shown = [&] {
            QStringList rows;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                rows << grid->model()->index(r, name).data().toString();
            return rows;
        };
        const QStringList before = shown();
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(name) + 5, 5));
        sorted = shown();
        QStringList expected = before;
        expected.sort();
        EXPECT_EQ(sorted, expected);
        EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(name) + 5, 5));
        restored = shown();
        EXPECT_EQ(restored, before);
        return false;
    });
    w.btnLote->click();
    EXPECT_EQ(sorted.size(), 4);
}

// The busy cursor shows while the window reads data (the run's chamber list,
// the pick list's rows), and is gone when a dialog waits for the user.
TEST_F(RequestWindow, BusyWhileReadingNeverWhenWaitingForTheUser)
{
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    std::vector<int> whileReading;
    const auto note = [&] {
        const QCursor* c = QApplication::overrideCursor();
        whileReading.push_back(c ? int(c->shape()) : -1);
    };
    QObject::connect(&w.dataSets().cds_Relatorio, &platform::data::ClientDataSet::opened, note);
    QObject::connect(search::F_PesquisaGlobal7Report->cdsMain(), &platform::data::ClientDataSet::opened, note);

    // A direct print: the data is read, then the printer dialog waits.
    bool dialogSeen = false;
    int atDialog = 0;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            atDialog = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
            dialog->reject();
        }
    });
    w.B_Imprime->click();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(atDialog, -1);
    ASSERT_FALSE(whileReading.empty());
    EXPECT_EQ(whileReading.back(), int(Qt::WaitCursor));

    whileReading.clear();
    int atPick = 0;
    answerPick([&](search::TF_PesquisaGlobal7Report&) {
        atPick = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        return false;
    });
    w.btnLote->click();
    ASSERT_FALSE(whileReading.empty());
    EXPECT_EQ(whileReading.front(), int(Qt::WaitCursor)) << "the list's rows are read under the busy cursor";
    EXPECT_EQ(atPick, -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The outline of a real run: a node per chamber with its lots, the summary
// with its legends; a click on a chamber shows that chamber's page. The pages
// saved as an archive come back without a database, the same.
TEST_F(RequestWindow, OutlineLeadsToTheChamberAndTheArchiveOpensWithoutTheDatabase)
{
    s.carcass(2, 501, 1, 2, 102, 102);
    s.carcass(3, 500, 1, 3, 102, 102);
    auto& w = open(6);
    w.cxDateEditDataAbate->setDate(Scenario::kDay);
    QTemporaryDir dir;
    const QString archive = dir.filePath("mapa.r08");
    platform::report::Document saved;
    withPreview(w, [&](forms::TCF_Preview7& preview) {
        platform::report::OutlineView* tree = preview.TreeEstrutura;
        QStringList top;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            top << tree->topLevelItem(i)->text(0);
        EXPECT_EQ(top, (QStringList{"1 - Câmara 1", "2 - Câmara 2", "Resumo", "Páginas"}));
        QTreeWidgetItem* second = tree->topLevelItem(1);
        ASSERT_EQ(second->childCount(), 2);
        EXPECT_EQ(second->child(0)->text(0), QString("Lote 1"));
        EXPECT_EQ(second->child(1)->text(0), QString("Lote 2"));
        // The legends that print, under the summary (an empty one prints nothing).
        QTreeWidgetItem* summary = tree->topLevelItem(2);
        ASSERT_GE(summary->childCount(), 1);
        EXPECT_EQ(summary->child(0)->text(0), QString("Legenda Habilitações"));

        const platform::report::Document* doc = preview.ppViewer1->document();
        const auto chamberPage = [&](const QString& name) {
            for (int p = 0; p < int(doc->pages.size()); ++p)
                if (const auto* t = doc->pages[p].find("ppDBText20"); t && t->text == name)
                    return p + 1;
            return 0;
        };
        ASSERT_EQ(chamberPage("2 - Câmara 2"), 2);
        tree->scrollToItem(second);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(second).center());
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 2);
        EXPECT_EQ(preview.NumEdit1->Value(), 2);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 1);

        saved = *doc;
        preview.SaveTo(archive);
    });
    ASSERT_GE(saved.pages.size(), 3u);

    // No window, no session, no database.
    window.reset();
    delete search::F_PesquisaGlobal7Report;
    search::F_PesquisaGlobal7Report = nullptr;
    session.reset();
    const platform::report::Document back = platform::report::readArchive(archive);
    ASSERT_EQ(back.pages.size(), saved.pages.size());
    for (size_t p = 0; p < saved.pages.size(); ++p) {
        ASSERT_EQ(back.pages[p].items.size(), saved.pages[p].items.size()) << p;
        for (size_t i = 0; i < saved.pages[p].items.size(); ++i) {
            EXPECT_EQ(back.pages[p].items[i].element, saved.pages[p].items[i].element);
            EXPECT_EQ(back.pages[p].items[i].text, saved.pages[p].items[i].text);
            EXPECT_EQ(back.pages[p].items[i].rect, saved.pages[p].items[i].rect);
            EXPECT_EQ(back.pages[p].items[i].record, saved.pages[p].items[i].record);
        }
    }
    // A foreign file is told as such.
    QFile foreign(dir.filePath("outro.r08"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("%PDF-1.4\n");
    foreign.close();
    try {
        platform::report::readArchive(foreign.fileName());
        ADD_FAILURE() << "a PDF read as an archive";
    } catch (const r08::Error& e) {
        EXPECT_EQ(e.message(), QString("O arquivo \"%1\" não é um arquivo de relatório R08.").arg(foreign.fileName()));
    }
}

} // namespace
