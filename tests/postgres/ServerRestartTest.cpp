// The server going down and coming back under an open request window. It
// stops the whole test cluster, so it runs alone (RUN_SERIAL).
#include "forms/U_Preview7.h"
#include "platform/report/PageViewer.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "tests/postgres/PostgresServer.h"
#include "tests/support/PreviewRun.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace r08;
using namespace r08::testing;

namespace {

// Runs the cluster script with the given action on the state directory and waits up to 90 seconds.
// The ASSERT macros need a void function, and a failure in them returns from this helper only, not
// from the test that called it.
void cluster(const char* action)
{
    QProcess p;
    p.start(QStringLiteral(R08_PG_CLUSTER_SCRIPT), {QString::fromLatin1(action), clusterStateDir()});
    ASSERT_TRUE(p.waitForFinished(90000));
    ASSERT_EQ(p.exitCode(), 0) << action << ": " << p.readAllStandardError().toStdString();
}

// Clicks "Visualiza"; a preview that comes up is closed once its pages are
// there. The number of pages shown, 0 for none.
int preview(reports::MapeamentoWindow& w)
{
    // Stays 0 when no preview opens, or when one opens without finished pages.
    int pages = 0;
    runPreview(*w.B_Visualiza, [&](forms::TCF_Preview7& shown) {
        if (shown.ppViewer1->isProduced())
            pages = shown.ppViewer1->pageCount();
    });
    return pages;
}

} // namespace

TEST(ServerRestart, UnderAnOpenRequestWindowAClearMessageThenWorkResumes)
{
    DemoFixture demo;
    ServerCopy server(demo.path(), demo.login);
    Session session(server.serverName(), demo.login);
    session.connection().open();
    search::F_PesquisaGlobal7Report = new search::TF_PesquisaGlobal7Report;
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "R08", "r08").clear();
    MessageRecorder boxes;
    {
        // The inner block ends the window's life before the search form it was given is deleted
        // below.
        reports::TF_RMapeamentoCamaraResfriamentoV6 w(session::mainConnection(), search::F_PesquisaGlobal7Report);
        w.show();
        QApplication::processEvents();
        w.cxDateEditDataAbate->setDate(demo.summary.busiestDay);
        ASSERT_GT(preview(w), 0);

        // The window and its session stay open here, so the next click meets a connection whose
        // server has gone.
        cluster("halt");
        EXPECT_EQ(preview(w), 0);
        // A fatal check, because the next lines call first() on this list.
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().contains("verifique o servidor e a porta"))
            << boxes.texts().first().toStdString();
        EXPECT_FALSE(w.BotaoClicado);

        cluster("resume");
        // Drops the message from the halted run, so the last check counts only what the resumed
        // run shows.
        boxes.clear();
        EXPECT_GT(preview(w), 0) << "work resumes on a new session";
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char(10)).toStdString();
    }
    delete search::F_PesquisaGlobal7Report;
    search::F_PesquisaGlobal7Report = nullptr;
}
