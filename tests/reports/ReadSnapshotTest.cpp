// What a run holds of the database while its pages wait on the user: nothing.
// The preview keeps the pages, not the read transaction; a failure is told
// once; the company logo is decoration.
#include "forms/U_Preview7.h"
#include "platform/data/StatementFaults.h"
#include "platform/report/Page.h"
#include "platform/report/PageViewer.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "session/U_Global_Library.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/Images.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PreviewRun.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace r08;
using namespace r08::reports;
using r08::testing::Scenario;

namespace {

class ReadSnapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.db.exec("UPDATE DESTINO_ABATE SET ATIVO = 1");
        for (int chamber : {101, 102})
            s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", chamber}, {"DATA_ABATE", Scenario::kDay}});
        // Enough rows for a few pages and for a re-read of each chamber's lots.
        for (int i = 1; i <= 60; ++i)
            s.carcass(i, 500, 1, i, i % 2 ? 101 : 102, i % 2 ? 101 : 102);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08").clear();
    }

    void TearDown() override
    {
        window.reset();
        delete search::F_PesquisaGlobal7Report;
        search::F_PesquisaGlobal7Report = nullptr;
        session.reset();
        platform::data::disarmStatementFaults();
    }

    MapeamentoWindow& open()
    {
        if (!session) {
            session = std::make_unique<r08::testing::FixtureSession>(s.db);
            search::F_PesquisaGlobal7Report = new search::TF_PesquisaGlobal7Report;
        }
        window = std::make_unique<TF_RMapeamentoCamaraResfriamentoV6>(session::mainConnection(),
                                                                      search::F_PesquisaGlobal7Report);
        window->show();
        QApplication::processEvents();
        window->cxDateEditDataAbate->setDate(Scenario::kDay);
        return *window;
    }

    bool preview(const std::function<void(forms::TCF_Preview7&)>& whileOpen)
    {
        return r08::testing::runPreview(*window->B_Visualiza, whileOpen);
    }

    Scenario s;
    std::unique_ptr<r08::testing::FixtureSession> session;
    std::unique_ptr<MapeamentoWindow> window;
    r08::testing::MessageRecorder boxes;
};

struct Checkpoint {
    int rc = -1;
    int log = -1;
    int copied = -1;
};

Checkpoint checkpoint(sqlite3* db, int mode)
{
    Checkpoint c;
    c.rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &c.log, &c.copied);
    return c;
}

TEST_F(ReadSnapshot, APreviewOpenAfterItsLastPageLetsTheLogBeCheckpointedWhole)
{
    auto& w = open();
    const QString wal = s.db.path() + "-wal";
    Checkpoint full, truncated;
    qint64 walBefore = -1;
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) {
        ASSERT_TRUE(shown.ppViewer1->isProduced());
        // Another program registers carcasses meanwhile.
        for (int i = 0; i < 200; ++i)
            s.db.exec(QStringLiteral("UPDATE PARAMETROS SET DATA_EMISSAO_RELATORIO = %1").arg(i % 2));
        walBefore = QFileInfo(wal).size();
        full = checkpoint(s.db.handle(), SQLITE_CHECKPOINT_FULL);
        truncated = checkpoint(s.db.handle(), SQLITE_CHECKPOINT_TRUNCATE);
    }));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_GT(walBefore, 0);
    EXPECT_EQ(full.rc, SQLITE_OK);
    EXPECT_GT(full.log, 0);
    EXPECT_EQ(full.copied, full.log) << "frames copied back while the preview is open";
    EXPECT_EQ(truncated.rc, SQLITE_OK);
    EXPECT_EQ(QFileInfo(wal).size(), 0);
    std::printf("[ wal ] %lld bytes before; FULL: %d of %d frames copied (rc %d); TRUNCATE rc %d\n",
                static_cast<long long>(walBefore), full.copied, full.log, full.rc, truncated.rc);
    EXPECT_FALSE(w.run().inRun());
}

// A direct print: the data is found first, but the printer dialog waits on
// the user without holding the database; the pages are read when it is
// answered.
TEST_F(ReadSnapshot, ThePrinterDialogWaitsWithoutHoldingTheDatabase)
{
    auto& w = open();
    Checkpoint atDialog;
    bool runHeld = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        runHeld = w.run().inRun();
        for (int i = 0; i < 50; ++i)
            s.db.exec(QStringLiteral("UPDATE PARAMETROS SET DATA_EMISSAO_RELATORIO = %1").arg(i % 2));
        atDialog = checkpoint(s.db.handle(), SQLITE_CHECKPOINT_FULL);
        dialog->reject();
    });
    w.B_Imprime->click();
    EXPECT_FALSE(runHeld);
    EXPECT_EQ(atDialog.rc, SQLITE_OK);
    EXPECT_EQ(atDialog.copied, atDialog.log);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

// A statement that fails while the preview makes its pages: its message, and
// nothing more when the preview closes.
TEST_F(ReadSnapshot, AStatementThatFailsInsideThePreviewIsToldOnce)
{
    auto& w = open();
    // The statements of a whole preview, and those of its run before the pages.
    platform::data::disarmStatementFaults();
    ASSERT_TRUE(w.run().prepare(w.request()));
    const quint64 beforePages = platform::data::statementsSent();
    w.run().abandon();
    platform::data::disarmStatementFaults();
    ASSERT_TRUE(preview([](forms::TCF_Preview7&) {}));
    const quint64 whole = platform::data::statementsSent();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
    ASSERT_GT(whole, beforePages + 2) << "no statement while the pages are made";

    // The second statement of the pages fails: a table locked, as the driver
    // reports it.
    platform::data::armStatementFault(
        {beforePages + 2,
         QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("database table is locked"),
                   QSqlError::StatementError, QStringLiteral("6")),
         false});
    ASSERT_TRUE(preview([](forms::TCF_Preview7& shown) { EXPECT_FALSE(shown.ppViewer1->isProduced()); }));
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(" | ").toStdString();
    EXPECT_FALSE(w.run().inRun());
}

QByteArray bitmap()
{
    return r08::testing::encodedImage(8, 4, Qt::darkGreen, "BMP");
}

bool logoPrinted(const forms::TCF_Preview7& shown)
{
    const platform::report::Document* doc = shown.ppViewer1->document();
    if (!doc || doc->pages.empty())
        return false;
    const platform::report::Primitive* logo = doc->pages.front().find("ppImage2");
    return logo && !logo->image.isNull();
}

// A logo that cannot be read leaves its box empty, the report goes on, and the
// window does not read it again; another window does.
TEST_F(ReadSnapshot, ALogoThatCannotBeReadLeavesItsBoxEmptyOnce)
{
    s.db.exec(QStringLiteral("UPDATE EMPRESA SET LOGOTIPO = X'%1'").arg(QString::fromLatin1(bitmap().toHex())));
    s.db.exec("ALTER TABLE EMPRESA RENAME COLUMN LOGOTIPO TO LOGOTIPO_FORA");
    open();
    int pages = 0;
    bool printed = true;
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) {
        pages = shown.ppViewer1->isProduced() ? shown.ppViewer1->pageCount() : 0;
        printed = logoPrinted(shown);
    }));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_GT(pages, 0);
    EXPECT_FALSE(printed);

    // Readable again: the same window keeps its empty box, a new one shows it.
    s.db.exec("ALTER TABLE EMPRESA RENAME COLUMN LOGOTIPO_FORA TO LOGOTIPO");
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) { printed = logoPrinted(shown); }));
    EXPECT_FALSE(printed);
    open();
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) { printed = logoPrinted(shown); }));
    EXPECT_TRUE(printed);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

} // namespace
