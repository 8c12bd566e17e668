// The module on a real PostgreSQL server (the throwaway cluster of the
// fixture), side by side with the embedded database holding the same rows.
#include "platform/data/Query.h"
#include "platform/report/Engine.h"
#include "platform/server/Database.h"
#include "platform/server/DemoDatabase.h"
#include "platform/server/Schema.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"
#include "session/U_Global_Library.h"
#include "tests/e2e/ExportSupport.h"
#include "tests/postgres/PostgresServer.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoutineCases.h"
#include "tests/support/SingleValue.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace r08;
using namespace r08::testing;
using platform::data::Connection;
using platform::data::Query;

namespace {


// r08 with the login's role password in its environment.
void startR08(QProcess& process, const Login& login, const QStringList& arguments)
{
    // setProcessEnvironment replaces the child's whole environment, so the two variables are added
    // to a copy of the current one; otherwise the tool would start without PATH and the like.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R08_ROLE_PASSWORD"), login.rolePassword);
    env.insert(QStringLiteral("R08_UNATTENDED"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    // Returns without waiting for the tool, which lets the export test start eight of them;
    // finish() collects each outcome.
    process.start(toolPath(), arguments);
}

ToolOutcome runR08(const Login& login, const QStringList& arguments)
{
    QProcess process;
    startR08(process, login, arguments);
    return finish(process);
}

// An ASSERT in a helper leaves only the helper: if the file can't be opened, the test is marked
// failed but its caller runs on. The three values go into one arg() call, so a "%1" inside a
// password stays as it is.
void writeSettingsFile(const QString& file, const QString& serverName, const Login& login)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                .arg(serverName, login.user, login.password)
                .toUtf8());
}

// The report's text without the emission time, which is the run's own.
QString reportText(const QString& pdf)
{
    // Takes out the label and the two words after it, the date and the time, wherever they stand
    // in the text.
    static const QRegularExpression emission(QStringLiteral("Emissão:\\s*\\S+\\s+\\S+"));
    return pdfText(pdf).replace(emission, QString());
}

// Every text of the pages, with its page and element; the emission time is
// the run's own and left out.
QStringList pageTexts(const platform::report::Document& doc)
{
    // One line for each text, in page and item order, such as "1|ppLabel3|CHI". Comparing two such
    // lists therefore also catches a text that moved to another page, element or position in the
    // order.
    QStringList out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.kind == platform::report::Primitive::Kind::Text && item.element != "ppSystemVariable2")
                out << QStringLiteral("%1|%2|%3").arg(page.number).arg(item.element, item.text);
    return out;
}

// The pages of one run on the session's connection; empty when nothing is found.
QStringList runTexts(int version, const reports::MapeamentoRequest& request)
{
    // A Session only stores its settings, so the first run on it opens the connection here; later
    // runs of the same session share that connection.
    Connection& c = session::mainConnection();
    if (!c.isOpen())
        c.open();
    auto run = reports::MapeamentoRun::create(version, c);
    // The steps depend on each other: start() comes first, the line must be selected before
    // prepare() reads the data for it, and the report is produced before finish() ends the run.
    run->start();
    run->selectLineRow(run->lineRow(request.lineId));
    // A false answer means that nothing was found for the request. Callers see it as an empty
    // list, so a test that compares two runs must also check that the list isn't empty.
    if (!run->prepare(request))
        return {};
    const auto doc = platform::report::produce(run->report());
    run->finish();
    return pageTexts(*doc);
}

// A loopback port nothing listens on (the system's pick, released again).
int freeLoopbackPort()
{
    // The address keeps port 0 from its zero initialisation, which makes the system choose a free
    // port at bind(). The socket never listens, and once it is closed a connection to that port is
    // refused. A failure leaves -1, which the caller checks for.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = -1;
    // getsockname() overwrites the address with the one really bound; only then does sin_port hold
    // the chosen port, in network byte order.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The backend process of the session, for the administrator to end it.
int backendOf(Connection& c)
{
    // Asked through the module's own connection, so the number belongs to the session in use now.
    // After a lost session the same question is answered by a new process with another number, so
    // it has to be asked again before each kill.
    return singleValue(c, QStringLiteral("SELECT pg_backend_pid()")).toInt();
}

} // namespace

// Googletest builds a new fixture for each test, so each one gets its own file and its own server
// database.
class OnBothDatabases : public ::testing::Test {
protected:
    // Must stay declared before the server copy, whose constructor reads this file and login.
    // Destruction runs the other way round: the database is dropped before the temporary folder
    // goes.
    DemoFixture demo;
    ServerCopy server{demo.path(), demo.login};
};

// Runs the same two statements on each database through the module's connection, gathers the rows
// in one list, and compares them cell by cell.
TEST_F(OnBothDatabases, RoutinesGiveTheSameValues)
{
    // Every routine of the module, over every record and lot of the day and
    // with the arguments Oracle answers with NULL or 0.
    const QString perRecord = QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE,"
        " VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'A') DA,"
        " VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'B') DB,"
        " VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'AB') DAB,"
        " VORNA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, 'A') AA,"
        " VORNA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, 'AB') AAB,"
        " VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(R.ID_LOTE_ABATE) P,"
        " VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(R.ID_LOTE_ABATE) PR"
        " FROM VORNA_PEC.REGISTRO_ABATE R ORDER BY R.ID_REGISTRO_ABATE");
    // Gives a single row whose columns A to L become indexes 0 to 11. It is appended after the
    // record rows, so the checks below find it as the last row.
    const QString edges = QStringLiteral(
        "SELECT VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(NULL, 'A') A,"
        " VORNA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, NULL, 0, 0, 'A') B,"
        " VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(-1) C,"
        " VORNA_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(NULL, :D) D,"
        " VORNA_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(1, :D) E,"
        " VORNA_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(2, :D) F,"
        " VORNA.PERMISSAO_EMPRESA(1) G, VORNA.PERMISSAO_EMPRESA(1.5) H, VORNA.PERMISSAO_EMPRESA(NULL) I,"
        " VORNA.PERMISSAO_EMPRESA(99) J, VORNA.PKG_VORNA.GET_EMPRESA K, TRIM(USER) L FROM DUAL");
    // The session must end with this call: its constructor sets the global library and its
    // destructor deletes it, so two sessions can't be alive at the same time.
    auto read = [&](const QString& serverName) {
        Session session(serverName, demo.login);
        session.connection().open();
        QList<QVariantList> out;
        Query records(session.connection());
        records.setSqlText(perRecord);
        for (const auto& row : records.fetchAll().rows)
            out << row;
        Query other(session.connection());
        other.setSqlText(edges);
        // The name D stands in three places of the statement and is set once, to midnight of the
        // busiest day.
        other.paramByName("D").setDateTime(QDateTime(demo.summary.busiestDay, QTime(0, 0)));
        const auto row = other.fetchAll();
        // value(0) gives an empty row when nothing was fetched, so a missing row shows up in the
        // comparison instead of reading past the end.
        out << row.rows.value(0);
        return out;
    };
    const auto embedded = read(demo.serverName());
    const auto onServer = read(server.serverName());
    // Two empty results would be equal too. More than 20 rows means at least 20 records besides
    // the row of edge cases.
    ASSERT_GT(embedded.size(), 20);
    // Fatal, because the loop below indexes the server's rows by the embedded count.
    ASSERT_EQ(onServer.size(), embedded.size());
    // Compared as text, since the two drivers may deliver the same number in different types. NULL
    // and an empty text look alike this way; the routine cases below check NULL by itself.
    for (int i = 0; i < embedded.size(); ++i)
        for (int c = 0; c < embedded[i].size(); ++c)
            EXPECT_EQ(onServer[i].value(c).toString(), embedded[i].value(c).toString())
                << "row " << i << " column " << c;
    // Index 4 of the last row is column E, the total for order 1 on the day. Without this check a
    // total of 0 on both databases would pass for agreement.
    EXPECT_GT(embedded.last().value(4).toInt(), 0) << "the day has traced animals on line 1";

    // The module reads the server's per-record lists in their row form; the
    // routines called by name answer alike.
    Session session(server.serverName(), demo.login);
    session.connection().open();
    // Pairs each record with the bands 'A', 'B' and 'AB', so 10 records give 30 pairs, and counts
    // the pairs where either routine differs between its two forms. NVL turns NULL into '-',
    // because a comparison with NULL is never true and a list missing on one side would go
    // uncounted.
    const QVariant differing = singleValue(
        session.connection(),
        QStringLiteral(
            "SELECT COUNT(*) FROM VORNA_PEC.REGISTRO_ABATE R,"
            " (SELECT 'A' B FROM DUAL UNION ALL SELECT 'B' FROM DUAL UNION ALL SELECT 'AB' FROM DUAL) S"
            " WHERE NVL(VORNA.PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, S.B), '-') <>"
            " NVL(VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, S.B), '-')"
            " OR NVL(VORNA.PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, S.B),"
            " '-') <> NVL(VORNA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0,"
            " 0, S.B), '-')"));
    EXPECT_EQ(differing.toInt(), 0);
}

// The table of routine cases that the embedded server answers alone
// (tests/platform/server), called as the module calls them, on a fixture file
// and on a server database holding its rows.
TEST(RoutineCases, AnswerAlikeOnBothDatabases)
{
    // Logins are shared by the whole cluster, so the name carries the process number and a
    // counter: process 4711 gets R4711C1. The letters differ from those of DemoFixture, whose
    // first login there would be U4711X1.
    static int serial = 0;
    const Login login{QStringLiteral("R%1C%2").arg(QCoreApplication::applicationPid()).arg(++serial),
                      QStringLiteral("senha-teste"), QStringLiteral("PAPEL0TESTE")};
    FixtureBuilder db(login.user, login.password, login.rolePassword);
    // All rows have to be in the file before the server copy is made below, because the copy is
    // taken once, in its constructor.
    db.allowCompany(1);
    addSlaughterDay(db);
    addDestinationsAndAnomalies(db);
    const ServerCopy server(db.path(), login);
    for (const QString& serverName : {db.serverName(), server.serverName()}) {
        // Created and destroyed within each pass, so the global library is free again before the
        // next database is opened.
        Session session(serverName, login);
        session.connection().open();
        for (const RoutineCase& c : routineCases()) {
            const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(c.call());
            const QVariant actual = singleValue(session.connection(), sql);
            // Checked apart from the text, because a NULL and an empty string both turn into an
            // empty QString, and Oracle's rules make that difference worth holding to.
            EXPECT_EQ(actual.isNull(), c.expected.isNull())
                << serverName.toStdString() << ": " << c.call().toStdString();
            EXPECT_EQ(actual.toString(), c.expected.toString())
                << serverName.toStdString() << ": " << c.call().toStdString();
        }
    }
}

TEST_F(OnBothDatabases, TheReportIsTheSameForBothVersionsAndEveryFilter)
{
    const QDate day = demo.summary.busiestDay;
    QList<reports::MapeamentoRequest> requests;
    for (double line : {1.0, 4.0}) {
        reports::MapeamentoRequest r;
        r.lineId = line;
        r.slaughterDate = day;
        requests << r;
    }
    reports::MapeamentoRequest filtered = requests.first();
    filtered.destinations = {"CHI", "MI"};
    filtered.showSignatures = true;
    requests << filtered;
    filtered = requests.first();
    filtered.lots = {"1", "3"};
    filtered.chambers = {"102", "104"};
    filtered.showConformePara = false;
    requests << filtered;

    // One session serves all eight runs, so a filter left behind by one run would show in the
    // next.
    auto texts = [&](const QString& serverName) {
        Session session(serverName, demo.login);
        QList<QStringList> out;
        for (int version : {6, 8})
            for (const auto& request : requests)
                out << runTexts(version, request);
        return out;
    };
    const auto embedded = texts(demo.serverName());
    const auto onServer = texts(server.serverName());
    ASSERT_EQ(onServer.size(), embedded.size());
    for (int i = 0; i < embedded.size(); ++i) {
        // Equal lists prove nothing when both are empty, so each run must also have found
        // something.
        EXPECT_FALSE(embedded[i].isEmpty()) << "run " << i << " found nothing";
        EXPECT_EQ(onServer[i], embedded[i]) << "run " << i;
    }
}

// For tests about the server itself: the results are held against an earlier run on the same
// server, or against values known beforehand, and not against the embedded file.
class OnTheServer : public ::testing::Test {
protected:
    // Declared first because the server copy below is made from its file and login.
    DemoFixture demo;
    ServerCopy server{demo.path(), demo.login};

    // The destinations are there on purpose: their filter is staged in the database session, so a
    // report made after a lost session comes out the same only if the filter was staged again.
    reports::MapeamentoRequest dayRequest(double line = 1) const
    {
        reports::MapeamentoRequest r;
        r.lineId = line;
        r.slaughterDate = demo.summary.busiestDay;
        r.destinations = {"CHI", "MI", "UE"};
        return r;
    }
};

TEST_F(OnTheServer, AKilledSessionComesBackWithItsRoleFormatsCompanyAndLists)
{
    Session session(server.serverName(), demo.login);
    // The reference for the whole test, taken while company 1 is set and before a session is
    // killed.
    const QStringList serial = runTexts(6, dayRequest());
    ASSERT_FALSE(serial.isEmpty());
    Connection& c = session.connection();
    // A connection of its own to the same database. It survives the kills because each one names a
    // single process, and the last statement leaves out its own.
    AdminSession admin(server.name());

    // Between runs: the next call opens a new session with everything restored.
    session::Global_Library->SetEmpresa(2);
    // Company 2 was set just before because Session starts with company 1 as the default: reading
    // 2 after the kill shows that the last choice came back, not the starting value.
    const int before = backendOf(c);
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(before));
    EXPECT_EQ(singleValue(c, "SELECT VORNA.PKG_VORNA.GET_EMPRESA FROM DUAL").toInt(), 2) << "the company last set";
    // Shows that the session was really replaced; without it the test would also pass if the kill
    // had no effect.
    EXPECT_NE(backendOf(c), before);
    // The reference report was made under company 1, so that company is set again before
    // comparing.
    session::Global_Library->SetEmpresa(1);
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backendOf(c)));
    EXPECT_EQ(runTexts(6, dayRequest()), serial) << "filters staged again, same report";

    // In the middle of a run (data read, pages not yet): the same report or
    // a clear message, never a report without its filters.
    auto run = reports::MapeamentoRun::create(6, c);
    // The steps of runTexts() written out, so that the kill can fall between prepare() and
    // produce().
    run->start();
    run->selectLineRow(run->lineRow(1));
    ASSERT_TRUE(run->prepare(dayRequest()));
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backendOf(c)));
    // Either outcome is accepted, but nothing between them: the full report, or the one message
    // for a session lost in a snapshot. In the second case abandon() takes the place of finish()
    // and the run ends without its report.
    try {
        const auto doc = platform::report::produce(run->report());
        run->finish();
        EXPECT_EQ(pageTexts(*doc), serial);
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), Connection::kSessionLostInSnapshot);
        run->abandon();
    }
    EXPECT_EQ(runTexts(6, dayRequest()), serial) << "work resumes";

    // Every session of the database gone at once, as after a server restart.
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' AND "
                              "pid <> pg_backend_pid()")
                   .arg(server.name()));
    // There is no reference for version 8 here, so the check is only that a report comes out. The
    // statement above is limited to this database by name, because other tests may be using the
    // cluster.
    EXPECT_EQ(runTexts(8, dayRequest()).isEmpty(), false);
}

// Each read returns the random number of the first column. The same number twice means that the
// stored result was reused, another number that the statement ran again.
TEST_F(OnTheServer, AResultIsReusedInsideTheSnapshotUntilWhatItReadsCanChange)
{
    AdminSession admin(server.name());
    // The module's logins write no table of the database; this one may, to
    // show that the session's own writes count.
    admin.exec(QStringLiteral("GRANT INSERT ON vorna.dia TO vorna_user"));
    // The grant alone isn't enough: under row level security an INSERT also needs a policy that
    // accepts the new row.
    admin.exec(QStringLiteral("CREATE POLICY escrita ON vorna.dia FOR INSERT TO vorna_user WITH CHECK (true)"));
    Session session(server.serverName(), demo.login);
    Connection& c = session.connection();
    c.open();
    // Uses a query object of its own, so the one under test keeps its statement and its stored
    // result.
    const auto exec = [&](const char* sql) {
        Query q(c);
        q.setSqlText(QString::fromLatin1(sql));
        q.execSql();
    };
    // RANDOM() tells a reused result from a new read.
    Query q(c);
    q.setReuseUnchangedResult(true);
    // The aggregate gives one row even when no entry has key 3, so there is a number to compare
    // from the first read on.
    q.setSqlText("SELECT RANDOM() AS R, COUNT(*) AS N FROM VORNA.CLAUSULA_IN CI WHERE CI.CHAVE = 3");
    const auto read = [&] { return q.fetchAll().value(0, 0); };
    // A write to the list table counts only when it touches the key the statement reads, here 3
    // and not 5. The last case writes to a table the statement doesn't name and still expects a
    // new read.
    struct Case {
        const char* between; // what the session does between two reads
        bool readAgain;
    } cases[] = {
        {"SELECT COUNT(*) FROM VORNA_PEC.REGISTRO_ABATE", false},
        {"INSERT INTO VORNA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (5, 'UE')", false}, // a list it does not read
        {"INSERT INTO VORNA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'UE')", true},
        {"DELETE FROM VORNA.CLAUSULA_IN WHERE CHAVE = 3", true},
        {"INSERT INTO VORNA_PEC.DIA (ID_DIA, NUMERO_DIA) VALUES (-1, 'X')", true},
    };
    // One snapshot spans all the cases. Inside it other sessions' commits stay out of sight, so
    // only the session's own writes can change what a statement reads.
    c.beginReadSnapshot();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.between);
        // Taken anew for each case, so a result changed by the case before doesn't count against
        // this one.
        const QVariant before = read();
        exec(test.between);
        EXPECT_EQ(read() != before, test.readAgain);
    }
    // From here on nothing may be reused: the two reads below have no statement between them and
    // still must differ.
    c.endReadSnapshot();
    // Outside a snapshot another session's commit may show at any statement.
    const QVariant outside = read();
    EXPECT_NE(read(), outside);
}

// Each job runs once alone for its reference and once together with the others. Exit code and text
// must agree although rows are being committed meanwhile.
TEST_F(OnTheServer, EightUsersExportAtOnceWhileTheLineWritesOn)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    writeSettingsFile(settings, server.serverName(), demo.login);
    const QString day = demo.summary.busiestDay.toString(Qt::ISODate);
    QList<QStringList> jobs;
    for (int i = 0; i < 8; ++i) {
        QStringList args{"export", "--settings", settings, "--version", i % 2 ? "8" : "6", "--line",
                         i < 4 ? "1" : "4", "--date", day};
        if (i % 4 == 1)
            args << "--destination" << "CHI" << "--destination" << "MI";
        if (i % 4 == 2)
            args << "--lot" << "1" << "--lot" << "2";
        if (i % 4 == 3)
            args << "--chamber" << (i < 4 ? "102" : "112");
        jobs << args;
    }
    auto pdf = [&](int i, const char* kind) { return dir.filePath(QStringLiteral("%1-%2.pdf").arg(kind).arg(i)); };
    QList<int> serialCodes;
    // runR08() waits for the tool, so these references are made one after another, before the
    // writer starts.
    for (int i = 0; i < jobs.size(); ++i)
        serialCodes << runR08(demo.login, jobs[i] + QStringList{"--pdf", pdf(i, "serial")}).exitCode;

    // A writer on the slaughter line: records of the next day keep arriving.
    AdminSession writer(server.name());
    // Held by pointer because a QProcess can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < jobs.size(); ++i) {
        running.push_back(std::make_unique<QProcess>());
        startR08(*running.back(), demo.login, jobs[i] + QStringList{"--pdf", pdf(i, "parallel")});
    }
    const QString next = demo.summary.busiestDay.addDays(1).toString(Qt::ISODate);
    // Each insert is committed by itself, so the rows arrive one by one while the tools read. They
    // have the numbers 900000 to 900049 and the day after the one reported, so the reports must
    // not change.
    for (int n = 0; n < 50; ++n)
        writer.exec(QStringLiteral("INSERT INTO vorna.registro_abate (id_registro_abate, codigo_empresa, "
                                   "id_lote_abate, data_abate) VALUES (%1, 1, 1, '%2 08:00:00')")
                        .arg(900000 + n)
                        .arg(next));
    for (int i = 0; i < jobs.size(); ++i) {
        const ToolOutcome outcome = finish(*running[i]);
        EXPECT_EQ(outcome.exitCode, serialCodes[i]) << i << outcome.err.toStdString();
        // Only a job that succeeded alone has a reference PDF to compare with.
        if (serialCodes[i] == 0) {
            EXPECT_EQ(reportText(pdf(i, "parallel")), reportText(pdf(i, "serial"))) << "job " << i;
        }
    }
    // Needed because a job that fails in both passes has equal exit codes and would pass the loop
    // above.
    EXPECT_EQ(serialCodes.count(0), 8) << "every job prints a report";
}

// Goes from the outside in: a plain client without the role step, the module with a wrong role
// password, and at last a correct session whose right to one company was taken away.
TEST_F(OnTheServer, RolesAndCompanyRightsAreTheServersOwn)
{
    const TestCluster& cluster = TestCluster::get();
    // A raw client with the module's login, without the role step: nothing.
    {
        // The handle and its queries live in this inner block because Qt requires them to be gone
        // before removeDatabase() is called for the connection.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QPSQL", "raw-login");
        raw.setHostName("127.0.0.1");
        raw.setPort(cluster.port);
        raw.setDatabaseName(server.name());
        raw.setUserName(demo.login.user);
        raw.setPassword(demo.login.password);
        ASSERT_TRUE(raw.open()) << raw.lastError().text().toStdString();
        for (const char* sql : {"SELECT count(*) FROM vorna.registro_abate", "SELECT count(*) FROM vorna.empresa",
                                "SELECT count(*) FROM vorna.papel",
                                // The per-record lists, as routine and as rows, even for a record without any.
                                "SELECT vorna.pkg_destino_abate_concatena_destino_camara(-1, 'A')",
                                "SELECT vorna.pkg_destino_abate_concatena_destino_camara_conjunto(-1, 'A')",
                                // The mark of a passed role step cannot be forged.
                                "CREATE TEMPORARY TABLE clausula_in (chave bigint)"}) {
            QSqlQuery q(raw);
            EXPECT_FALSE(q.exec(sql)) << sql;
        }
        // Being a member of the role, the login may take it on, and still reads nothing.
        QSqlQuery setRole(raw);
        // Taking on the role must succeed, so that the refusal that follows is due to the missing
        // role step and not to a missing membership. RESET ROLE then brings the plain login back
        // for the rest.
        ASSERT_TRUE(setRole.exec("SET ROLE vorna_user"));
        QSqlQuery asRole(raw);
        EXPECT_FALSE(asRole.exec("SELECT count(*) FROM vorna.camara"));
        QSqlQuery reset(raw);
        ASSERT_TRUE(reset.exec("RESET ROLE"));
        // The role step without the password: a challenge, and any answer is wrong.
        QSqlQuery challenge(raw);
        ASSERT_TRUE(challenge.exec("SELECT desafio FROM vorna.papel_desafio('VORNA_USER')") && challenge.next());
        QSqlQuery wrong(raw);
        // The answer is a fixed text that takes no account of the challenge just read. The call
        // itself has to succeed and return false: a wrong proof is a normal result, not an SQL
        // error.
        ASSERT_TRUE(wrong.exec("SELECT vorna.papel_provar('VORNA_USER', 'RVJSQURBMQ==')") && wrong.next());
        EXPECT_FALSE(wrong.value(0).toBool());
        QSqlQuery still(raw);
        EXPECT_FALSE(still.exec("SELECT count(*) FROM vorna.dia")) << "a wrong password enables nothing";
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw-login");

    // The module's connect step with a wrong role password: refused with its message.
    {
        // Only the third field is wrong. Session puts it into R08_ROLE_PASSWORD, so the login
        // itself is accepted and the refusal comes from the role step.
        Session session(server.serverName(), Login{demo.login.user, demo.login.password, "ERRADA1"});
        try {
            session.connection().open();
            FAIL() << "opened with a wrong role password";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("ORA-01979: senha ausente ou inválida para a função 'VORNA_USER'"));
        }
    }

    // A login allowed company 1 only sees nothing of company 2, not even
    // through the routines that answer for one record.
    const AdminSession admin(server.name());
    // Fetches its text as administrator and insists on a value: a NULL would leave the calls below
    // without the record they are meant to ask for.
    const auto ofCompany2 = [&](const char* sql) {
        const QVariant v = admin.value(QString::fromLatin1(sql));
        EXPECT_FALSE(v.isNull()) << sql;
        return v.toString();
    };
    // Builds a ready argument list out of a stored row, such as 57, 'A' for record 57 and band A.
    // The doubled quotes in the SQL put the single ones around the band.
    const QString destinos = ofCompany2("SELECT d.id_registro_abate || ', ''' || d.banda || '''' FROM "
                                        "vorna.registro_abate_destino d JOIN vorna.registro_abate r "
                                        "USING (id_registro_abate) WHERE r.codigo_empresa = 2 LIMIT 1");
    // The same for the five arguments of the other routine, such as 57, 'CAM', 0, 0, 'A'.
    const QString anomalias = ofCompany2("SELECT h.id_registro_abate || ', ''' || h.ponto_controle || ''', 0, 0, ''' "
                                         "|| h.banda || '''' FROM vorna.historico_anomalia h JOIN vorna.registro_abate r "
                                         "USING (id_registro_abate) WHERE r.codigo_empresa = 2 LIMIT 1");
    // As the report calls them (their row form), and the routines by name.
    const QStringList perRecord = {
        QStringLiteral("SELECT VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(%1) FROM DUAL").arg(destinos),
        QStringLiteral("SELECT VORNA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(%1) FROM DUAL")
            .arg(anomalias),
        QStringLiteral("SELECT VORNA.PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA(%1) FROM DUAL").arg(destinos),
        QStringLiteral("SELECT VORNA.PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL(%1) FROM DUAL")
            .arg(anomalias)};
    // Writes NULL out as a word, so that it can't be taken for an empty text in the comparison.
    const auto answers = [&](Connection& c) {
        QStringList out;
        for (const QString& sql : perRecord) {
            const QVariant v = singleValue(c, sql);
            out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        return out;
    };
    {
        // The counter-check: while the login still has company 2, all four calls must give a
        // value. Only then do the NULLs further down show the effect of the right that was
        // removed.
        Session before(server.serverName(), demo.login);
        before.connection().open();
        const QStringList seen = answers(before.connection());
        EXPECT_FALSE(seen.contains(QStringLiteral("NULL"))) << seen.join(u' ').toStdString();
    }
    // Removes the right for every login of this database, which belongs to this test alone. The
    // session that follows is opened after it.
    admin.exec(QStringLiteral("DELETE FROM vorna.usuario_empresa WHERE codigo_empresa = 2"));
    Session session(server.serverName(), demo.login);
    session.connection().open();
    EXPECT_EQ(answers(session.connection()), QStringList(perRecord.size(), QStringLiteral("NULL")));
    // Read together with the next check: no rows of company 2 but some of company 1 means that
    // rows are filtered, not that the table is closed altogether.
    EXPECT_EQ(singleValue(session.connection(), "SELECT COUNT(*) FROM VORNA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 2")
                  .toInt(),
              0);
    EXPECT_GT(singleValue(session.connection(), "SELECT COUNT(*) FROM VORNA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1")
                  .toInt(),
              0);
    EXPECT_TRUE(runTexts(6, dayRequest(4)).isEmpty()) << "line 4 belongs to company 2";
    EXPECT_THROW(session::Global_Library->SetEmpresa(2), Error);
}

// Each case spoils one setting and leaves the others valid, so the message can be tied to that
// setting.
TEST_F(OnTheServer, BadServerSettingsFailFastSayingWhatToFix)
{
    const TestCluster& cluster = TestCluster::get();
    const int closedPort = freeLoopbackPort();
    ASSERT_GT(closedPort, 0);
    // A database that exists but was not set up by initPostgres(), for the case whose message must
    // point to init-db. One left under the same name would make CREATE DATABASE fail, hence the
    // drop first.
    AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("DROP DATABASE IF EXISTS %1_bare").arg(server.name()));
    AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("CREATE DATABASE %1_bare").arg(server.name()));
    // The second host name ends in .invalid, a domain reserved so that it doesn't resolve.
    const struct {
        QString serverName;
        QString password;
        const char* says;
    } cases[] = {
        {QStringLiteral("postgres://127.0.0.1:%1/%2").arg(closedPort).arg(server.name()), demo.login.password,
         "verifique o servidor e a porta"},
        {QStringLiteral("postgres://nao-existe.invalid/%1").arg(server.name()), demo.login.password,
         "verifique o servidor e a porta"},
        {cluster.url("nao_existe"), demo.login.password, "não existe no servidor"},
        {server.serverName(), QStringLiteral("errada"), "verifique USER NAME e PASSWORD"},
        {cluster.url(server.name() + "_bare"), demo.login.password, "r08 init-db"},
        {server.serverName() + "?password=x", demo.login.password, "não é aceita"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString settings = dir.filePath("s.ini");
        // Rewritten for each case. The role password isn't written to the file; it reaches the
        // tool through the environment that runR08() sets.
        writeSettingsFile(settings, c.serverName, Login{demo.login.user, c.password, demo.login.rolePassword});
        QElapsedTimer timer;
        timer.start();
        const ToolOutcome outcome =
            runR08(demo.login, {"export", "--settings", settings, "--version", "6", "--line", "1", "--date",
                              demo.summary.busiestDay.toString(Qt::ISODate), "--pdf", dir.filePath("x.pdf")});
        EXPECT_EQ(outcome.exitCode, 1) << c.serverName.toStdString();
        EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(c.says))) << outcome.err.toStdString();
        // A password of three characters or fewer could turn up in a message by chance, so it
        // isn't looked for.
        EXPECT_FALSE(outcome.err.contains(c.password) && c.password.size() > 3) << "password shown";
        // In milliseconds, over the whole run of the tool including its start.
        EXPECT_LT(timer.elapsed(), 15000) << "past the connect timeout";
        EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
    }
    // ServerCopy drops only the database of its own name, so the extra one has to be dropped here.
    AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("DROP DATABASE %1_bare").arg(server.name()));
}

TEST_F(OnTheServer, InitDbAgainChangesNothingButThePasswords)
{
    const TestCluster& cluster = TestCluster::get();
    AdminSession admin(server.name());
    // Counted before the second setup, so that rows lost or added by it would show.
    const QVariant records = admin.value("SELECT count(*) FROM vorna.registro_abate");
    platform::server::initPostgres(server.serverName(), cluster.admin(),
                        {demo.login.user, QStringLiteral("nova-senha"), QStringLiteral("NOVA0PAPEL")});
    EXPECT_EQ(admin.value("SELECT count(*) FROM vorna.registro_abate"), records);
    // Looks for the new role password in plain text within the stored hashes; no row may contain
    // it.
    EXPECT_EQ(admin.value("SELECT count(*) FROM vorna.papel WHERE senha_hash LIKE '%NOVA0PAPEL%'").toInt(), 0);
    // pg_authid can be read by superusers only, hence the administrator's session. The "%'" after
    // the dollar sign is left alone by arg(), which replaces only a percent sign followed by a
    // digit.
    EXPECT_TRUE(admin.value(QStringLiteral("SELECT rolpassword LIKE 'SCRAM-SHA-256$%' FROM pg_authid WHERE rolname = "
                                           "'%1'")
                                .arg(demo.login.user))
                    .toBool());
    // Both passwords are the new ones, so opening and then reading rows shows that the login and
    // the role step each took the change.
    Session session(server.serverName(), Login{demo.login.user, "nova-senha", "NOVA0PAPEL"});
    session.connection().open();
    EXPECT_GT(singleValue(session.connection(), "SELECT COUNT(*) FROM VORNA_PEC.DIA").toInt(), 0);
    // A login that reads past row level security is never made the module's.
    admin.exec("CREATE ROLE \"CHEFE\" LOGIN SUPERUSER");
    // The name is given in lower case while the role is CHEFE; the refusal is expected all the
    // same.
    EXPECT_THROW(platform::server::initPostgres(server.serverName(), cluster.admin(),
                                     {QStringLiteral("chefe"), QStringLiteral("x"), QStringLiteral("P1")}),
                 Error);
    // A role belongs to the cluster and doesn't go away with the test's database. Left behind, it
    // would make CREATE ROLE fail on the next run against the same cluster.
    admin.exec("DROP ROLE \"CHEFE\"");
}
