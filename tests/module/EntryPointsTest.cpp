/*
 * Drives the module's C++ entry points in-process against a fixture database and checks what they
 * do to the connection, the current company, the windows, the staged values, the logo and the
 * server clock. The database is shared by the whole suite, and each test calls DBSyncXE itself
 * before it looks at the session. Role password and clock skew are process-wide, so they are put
 * back before each test. Failures are seen in two ways: as Error exceptions, which failureOf turns
 * into text, and as message boxes, which the recorder collects.
 */
#include "forms/MessageBox.h"
#include "module/U_Module.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "platform/Error.h"
#include "platform/server/EmbeddedServer.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"
#include "tests/support/Fixture.h"
#include "tests/support/Images.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QFile>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace r08;

namespace {

// The module's start-up runs once per process, so one session serves every test here.
class Session : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new r08::testing::FixtureBuilder;
        // Company 13 is not granted here, and the refusal in DefaultCompanyAndSetEmpresa depends
        // on that. 99 is granted but gets no EMPRESA row, which the logo test needs.
        db->allowCompany(12).allowCompany(7);
        for (int company : {20, 21, 22, 23, 99})
            db->allowCompany(company);
        db->insert("EMPRESA", {{"CODIGO_EMPRESA", 12}});
        qputenv("R08_ROLE_PASSWORD", db->rolePassword().toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        boxes.clear();
        qputenv("R08_ROLE_PASSWORD", db->rolePassword().toUtf8());
        // The window and clock tests end with a skew still set (86400 or 3600 seconds, for
        // example), which would otherwise carry over into the next test.
        platform::server::setClockSkewSeconds(0);
    }

    // An empty password stands for the fixture's own, so this helper cannot build a text with a
    // blank one. The four values go in with a single arg call, so a % sequence inside one of them
    // is not taken for a placeholder. The extra line comes last and gets no line break of its own.
    static QString settings(const QString& extra = QString(), const QString& password = QString())
    {
        return QString("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n%4")
            .arg(db->serverName(), db->user(), password.isEmpty() ? db->password() : password, extra);
    }

    // Asks the database over the session's own connection, so it shows the company that statements
    // on that connection work with, not just a value the module remembers.
    static double currentCompany()
    {
        platform::data::Query q(session::mainConnection());
        q.setSqlText("SELECT VORNA.PKG_VORNA.GET_EMPRESA AS EMPRESA FROM DUAL");
        platform::data::ClientDataSet rows;
        rows.setProvider(&q);
        rows.open();
        return rows.fieldByName("EMPRESA").asFloat();
    }

    // An empty result means that no Error was thrown. Any other exception type passes through and
    // fails the test.
    static QString failureOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }

    // Static because SetUpTestSuite fills it before the first test object exists.
    static r08::testing::FixtureBuilder* db;
    r08::testing::MessageRecorder boxes;
};

r08::testing::FixtureBuilder* Session::db = nullptr;

TEST_F(Session, DefaultCompanyAndSetEmpresa)
{
    struct {
        QString line;
        double company;
    } cases[] = {{"DEFAULT COMPANY=12", 12}, {"DEFAULT COMPANY=doze", 0}, {"", 0}, {"default company=3", 3}};
    // A value that is no number ("doze") counts as 0, like a missing line. Company 3 is not among
    // those granted above and still becomes current: the default company is not refused the way
    // SetEmpresa refuses 13.
    for (const auto& c : cases) {
        module::DBSyncXE(settings(c.line));
        EXPECT_EQ(currentCompany(), c.company) << c.line.toStdString();
    }

    module::DBSyncXE(settings("DEFAULT COMPANY=12"));
    module::SetEmpresa(7);
    EXPECT_EQ(currentCompany(), 7);
    // The connection still holds the default company of the settings text.
    EXPECT_EQ(session::mainConnection().extraParam("DEFAULT COMPANY"), QString("12"));
    // A connection that reopens by itself keeps the company last set...
    session::mainConnection().reconnect();
    EXPECT_EQ(currentCompany(), 7);
    // ...while a new DBSyncXE starts from the default company again.
    module::DBSyncXE(settings("DEFAULT COMPANY=12"));
    EXPECT_EQ(currentCompany(), 12);

    // A company the user may not work for is refused, and the current one stays.
    const QString refused = failureOf([] { module::SetEmpresa(13); });
    EXPECT_EQ(refused, QString("O usuário %1 não tem permissão para trabalhar na empresa 13.").arg(db->user()));
    EXPECT_EQ(currentCompany(), 12);
}

TEST_F(Session, LoginAndRoleFailuresAreClearAndSayNoSecret)
{
    const QString wrongLogin = failureOf([&] { module::DBSyncXE(settings({}, "errada")); });
    EXPECT_TRUE(wrongLogin.contains("ORA-01017")) << wrongLogin.toStdString();
    // A refused login leaves the connection closed, unlike the role failure below, which comes
    // after the login.
    EXPECT_FALSE(session::mainConnection().isOpen());

    qputenv("R08_ROLE_PASSWORD", "WRONG0ROLE");
    const QString wrongRole = failureOf([&] { module::DBSyncXE(settings()); });
    EXPECT_FALSE(wrongRole.isEmpty());
    EXPECT_FALSE(wrongRole.contains("WRONG0ROLE")) << wrongRole.toStdString();
    // A failing connect step leaves the connection open.
    EXPECT_TRUE(session::mainConnection().isOpen());

    // The right role password is back before the next cases, so their failures come from the
    // settings text alone.
    qputenv("R08_ROLE_PASSWORD", db->rolePassword().toUtf8());
    // Garbage for a settings text: no server name, so no embedded file to
    // open, and a clear word on why nothing connects.
    const QString garbage = failureOf([&] { module::DBSyncXE(QString::fromLatin1("\x01\x02 ==\n=\r\xff\xfe")); });
    EXPECT_FALSE(garbage.isEmpty());
    EXPECT_FALSE(session::mainConnection().isOpen());

    const QString missing = failureOf([&] {
        module::DBSyncXE("SERVER NAME=sqlite:/nonexistent/r08.db\nUSER NAME=a\nPASSWORD=b");
    });
    EXPECT_FALSE(missing.isEmpty());
    EXPECT_FALSE(QFile::exists("/nonexistent/r08.db"));
}

TEST_F(Session, ModalWindowOnlyWhenTheClocksAgree)
{
    module::DBSyncXE(settings());
    struct {
        // The server clock keeps running during the call, so the cases stay off the exact limit of
        // 10800 seconds: 10798 still opens the window, 10860 either way does not. The limit itself
        // is tested with fixed times in SettingsTest.cpp.
        qint64 skew;
        bool shown;
    } cases[] = {{0, true}, {3 * 3600 - 2, true}, {3 * 3600 + 60, false}, {-3 * 3600 - 60, false}};
    for (const auto& c : cases) {
        platform::server::setClockSkewSeconds(c.skew);
        boxes.clear();
        bool shown = false;
        // Queued before the call because a modal OpenMapeamento returns only once its window is
        // closed. The timer fires inside the window's own event loop, finds the dialog and rejects
        // it.
        QTimer::singleShot(0, [&] {
            if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                w->reject();
            }
        });
        module::OpenMapeamento(6, true);
        EXPECT_EQ(shown, c.shown) << c.skew;
        EXPECT_EQ(boxes.texts().size(), c.shown ? 0 : 1) << c.skew;
        if (!c.shown) {
            EXPECT_EQ(boxes.texts().value(0), QString("Data/hora do servidor é muito diferente do computador local."));
        }
        // The modal window is released when the call returns.
        EXPECT_EQ(F_RMapeamentoCamaraResfriamentoV6, nullptr);
        // When no window opened, the timer may still be pending. It holds references to this
        // pass's locals, so it has to run before they go out of scope.
        QApplication::processEvents();
    }
}

TEST_F(Session, ModelessWindowIgnoresTheClocks)
{
    module::DBSyncXE(settings());
    // A full day is far beyond the three hours at which the modal call refuses.
    platform::server::setClockSkewSeconds(86400);
    module::OpenMapeamento(8, false);
    // An assertion that stops the test, since the lines below dereference the pointer.
    ASSERT_NE(F_RMapeamentoCamaraResfriamentoV8, nullptr);
    EXPECT_TRUE(F_RMapeamentoCamaraResfriamentoV8->isVisible());
    EXPECT_TRUE(boxes.texts().isEmpty());
    F_RMapeamentoCamaraResfriamentoV8->close();
    // No event loop runs here to carry out a deferred delete, so it is delivered by hand; the
    // global pointer must be null afterwards.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(F_RMapeamentoCamaraResfriamentoV8, nullptr);
}

TEST_F(Session, StagingIsPrivateToTheConnection)
{
    module::DBSyncXE(settings());
    session::ClearInClause(1);
    session::AddInClause(1, session::TaggedValue::integer(5));
    session::AddInClause(1, session::TaggedValue::text("EU"));
    session::AddInClause(1, session::TaggedValue::dateTime(QDateTime(QDate(2026, 3, 2), QTime(8, 0))));
    platform::data::Query q(session::mainConnection());
    q.setSqlText("SELECT NUMERO, DATA, CARACTER FROM VORNA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
    platform::data::ClientDataSet rows;
    rows.setProvider(&q);
    rows.open();
    ASSERT_EQ(rows.recordCount(), 3);
    // Each row fills exactly one value column.
    int filled = 0;
    // Three rows of three columns give nine cells; with one value staged as a number, one as text
    // and one as a date, three of them are filled.
    for (rows.first(); !rows.eof(); rows.next())
        for (const char* column : {"NUMERO", "DATA", "CARACTER"})
            filled += rows.fieldByName(column).isNull() ? 0 : 1;
    EXPECT_EQ(filled, 3);
    // Nothing of it reaches the file other connections read.
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'CLAUSULA_IN'").toInt(), 0);

    session::ClearInClause(1);
    // Opening the same data set again must run the query afresh, otherwise the three old rows
    // would still be counted.
    rows.open();
    EXPECT_EQ(rows.recordCount(), 0);
}

TEST_F(Session, CompanyLogoReturnsNothingRatherThanFailing)
{
    const QByteArray bmp = r08::testing::encodedImage(4, 3, Qt::red, "BMP");
    const QByteArray png = r08::testing::encodedImage(4, 3, Qt::red, "PNG");

    db->insert("EMPRESA", {{"CODIGO_EMPRESA", 20}, {"LOGOTIPO", bmp}})
        .insert("EMPRESA", {{"CODIGO_EMPRESA", 21}, {"LOGOTIPO", QByteArray("not a bitmap")}})
        .insert("EMPRESA", {{"CODIGO_EMPRESA", 22}, {"LOGOTIPO", png}})
        .insert("EMPRESA", {{"CODIGO_EMPRESA", 23}});
    module::DBSyncXE(settings());
    // Only 20 holds a readable BMP. 21 holds bytes that are no image, 22 a valid PNG, which is not
    // accepted either, 23 a row without a logo, and 99 has no row at all.
    struct {
        double company;
        bool logo;
    } cases[] = {{20, true}, {21, false}, {22, false}, {23, false}, {99, false}};
    for (const auto& c : cases) {
        module::SetEmpresa(c.company);
        const auto logo = session::CompanyLogo();
        EXPECT_EQ(logo.has_value(), c.logo) << c.company;
        if (logo) {
            EXPECT_EQ(logo->size(), QSize(4, 3));
        }
    }
}

TEST_F(Session, ServerClockFollowsTheSkew)
{
    module::DBSyncXE(settings());
    platform::server::setClockSkewSeconds(3600);
    const qint64 ahead = QDateTime::currentDateTime().secsTo(session::ServerDateTime());
    // The two clocks are read one after the other and compared in whole seconds, hence the
    // tolerance of 2.
    EXPECT_NEAR(double(ahead), 3600.0, 2.0);
}

} // namespace
