// A preview open on a PostgreSQL server holds no transaction: its session is
// idle, not "idle in transaction", a table it read can be altered, and a
// server that ends sessions idle in a transaction leaves it alone. A company
// logo that cannot be read stops nothing.
#include "forms/U_Preview7.h"
#include "platform/report/PageViewer.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "tests/postgres/PostgresServer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PreviewRun.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace r08;
using namespace r08::testing;

namespace {

class SnapshotRelease : public ::testing::Test {
protected:
    // The server's database made before the module's session opens, so that
    // `prepare` can set what its sessions start with.
    void start(const std::function<void(AdminSession&)>& prepare = {})
    {
        server = std::make_unique<ServerCopy>(demo.path(), demo.login);
        admin = std::make_unique<AdminSession>(server->name());
        if (prepare)
            prepare(*admin);
        session = std::make_unique<Session>(server->serverName(), demo.login);
        session->connection().open();
        search::F_PesquisaGlobal7Report = new search::TF_PesquisaGlobal7Report;
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08").clear();
        window = std::make_unique<reports::TF_RMapeamentoCamaraResfriamentoV6>(session::mainConnection(),
                                                                               search::F_PesquisaGlobal7Report);
        window->show();
        QApplication::processEvents();
        window->cxDateEditDataAbate->setDate(demo.summary.busiestDay);
    }

    void TearDown() override
    {
        window.reset();
        delete search::F_PesquisaGlobal7Report;
        search::F_PesquisaGlobal7Report = nullptr;
        session.reset();
        admin.reset();
        server.reset();
    }

    bool preview(const std::function<void(forms::TCF_Preview7&)>& whileOpen)
    {
        return r08::testing::runPreview(*window->B_Visualiza, whileOpen);
    }

    // The module's sessions on the test's database, by state.
    QString sessionStates() const
    {
        return admin
            ->value(QStringLiteral("SELECT string_agg(coalesce(state, '?'), ',' ORDER BY state) FROM pg_stat_activity "
                                   "WHERE datname = '%1' AND usename <> 'postgres'")
                        .arg(server->name()))
            .toString();
    }

    DemoFixture demo;
    std::unique_ptr<ServerCopy> server;
    std::unique_ptr<AdminSession> admin;
    std::unique_ptr<Session> session;
    std::unique_ptr<reports::MapeamentoWindow> window;
    MessageRecorder boxes;
};

TEST_F(SnapshotRelease, APreviewOpenAfterItsLastPageHoldsNoTransaction)
{
    start();
    QString states;
    QString altered;
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) {
        ASSERT_TRUE(shown.ppViewer1->isProduced());
        states = sessionStates();
        // Waits a little at most: a session in a transaction that read the
        // table would hold it.
        admin->exec(QStringLiteral("SET lock_timeout = '3s'"));
        try {
            admin->exec(QStringLiteral("ALTER TABLE vorna.registro_abate ADD COLUMN conferido integer"));
        } catch (const Error& e) {
            altered = e.message();
        }
    }));
    EXPECT_EQ(states, QString("idle"));
    EXPECT_EQ(altered, QString()) << "the ALTER TABLE waited on the preview";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

TEST_F(SnapshotRelease, AServerThatEndsIdleTransactionsLeavesAnOpenPreviewAlone)
{
    start([&](AdminSession& a) {
        a.exec(QStringLiteral("ALTER DATABASE %1 SET idle_in_transaction_session_timeout = '1s'").arg(server->name()));
    });
    QTemporaryDir dir;
    const QString saved = dir.filePath("r08.pdf");
    int pages = 0;
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) {
        QTest::qWait(1800);
        // Still the pages of the run, to look at and to save.
        shown.ppViewer1->lastPage();
        pages = shown.ppViewer1->absolutePageNo();
        shown.SaveTo(saved);
    }));
    EXPECT_GT(pages, 0);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
    // And the next run goes on the same session.
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) { EXPECT_TRUE(shown.ppViewer1->isProduced()); }));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

TEST_F(SnapshotRelease, ALogoThatCannotBeReadStopsNothing)
{
    start([](AdminSession& a) { a.exec(QStringLiteral("ALTER TABLE vorna.empresa RENAME COLUMN logotipo TO logo")); });
    int pages = 0;
    ASSERT_TRUE(preview([&](forms::TCF_Preview7& shown) {
        pages = shown.ppViewer1->isProduced() ? shown.ppViewer1->pageCount() : 0;
    }));
    EXPECT_GT(pages, 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

} // namespace
