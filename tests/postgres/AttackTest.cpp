// The shared server as an attacker with a login (or a fake server) would try
// it: what the set-up tools refuse, which rows a login reads, the role step's
// proof and its throttle, and where passwords may travel.
#include "platform/data/PostgresUrl.h"
#include "platform/data/Query.h"
#include "platform/data/Scram.h"
#include "tests/e2e/ExportSupport.h"
#include "tests/postgres/PostgresServer.h"
#include "tests/support/SingleValue.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace r08;
using namespace r08::testing;
using platform::data::Connection;
using platform::data::Query;

namespace {

// Runs the tool with the administrator's password in its environment and `stdinText` as its whole
// input. The order of the changes counts: R08_ROLE_PASSWORD is removed so that a value inherited
// from the shell cannot change a result, and `extra` comes last, so a test can override any of
// these settings or put the removed one back.
ToolOutcome runR08(const QStringList& arguments, const QString& stdinText = {},
                   const QProcessEnvironment& extra = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R08_ADMIN_PASSWORD"), TestCluster::get().adminPassword);
    env.insert(QStringLiteral("R08_UNATTENDED"), QStringLiteral("1"));
    env.remove(QStringLiteral("R08_ROLE_PASSWORD"));
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.start(toolPath(), arguments);
    process.write(stdinText.toUtf8());
    process.closeWriteChannel();
    return finish(process);
}

// The server's log as it stands (the cluster's, shared by every test).
QByteArray serverLog()
{
    // Gives an empty array when the log cannot be opened. Callers note the size before their work
    // and later look only at the bytes after it, because other tests write to the same log.
    QFile log(TestCluster::get().folder + QStringLiteral("/server.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A login's own connection to the database, as any client could open it.
class RawLogin {
public:
    // A failed open does not throw: the test asks isOpen() or error(). Qt keeps connections by
    // name, so each object takes a new one (raw.1, raw.2 and so on), and several can be open at
    // once.
    RawLogin(const QString& database, const QString& user, const QString& password)
        : m_name(QStringLiteral("raw.%1").arg(++serial()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(TestCluster::get().port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        // "require" insists on TLS but does not check the server's certificate.
        db.setConnectOptions(QStringLiteral("sslmode=require"));
        m_open = db.open();
        m_error = db.lastError().text();
    }
    ~RawLogin()
    {
        // The object keeps the name and no QSqlDatabase, because Qt wants no handle left in use
        // when a connection is removed. The handle made here ends with its statement, before the
        // removal. The `false` keeps Qt from opening a closed connection again just to close it.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawLogin(const RawLogin&) = delete;
    RawLogin& operator=(const RawLogin&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    // The first value of the statement's first row; an invalid QVariant when it fails.
    QVariant value(const QString& sql)
    {
        // An error and an empty result look the same to the caller. For a SELECT count(*), which
        // gives one row whenever it runs, an invalid value can only mean that the server refused
        // the statement.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    // The role step by hand: a challenge and the proof for `rolePassword`.
    // False when refused or wrong; `wait` gets the seconds the server asks to wait.
    bool proveRole(const QString& rolePassword, int* wait = nullptr)
    {
        // The columns are read by position further down: 0 iterations, 1 salt, 2 challenge, 3
        // seconds to wait, 4 login. Changing the SELECT list means changing those numbers too.
        // Outside a BEGIN, this query and the one with the proof are two transactions, which the
        // server insists on.
        QSqlQuery c(QSqlDatabase::database(m_name, false));
        if (!c.exec(QStringLiteral("SELECT iteracoes, sal, desafio, espera, login FROM vorna.papel_desafio('VORNA_USER')"))
            || !c.next())
            return false;
        if (wait)
            *wait = c.value(3).toInt();
        // While the server asks for a wait, no proof is worked out or sent, so this try ends
        // without an answer to the challenge.
        if (c.value(3).toInt() > 0)
            return false;
        // The proof covers the login, the role and the challenge, joined by commas: login ANA and
        // challenge abc give "ANA,VORNA_USER,abc". The login is taken from the server's reply, so
        // both sides use the same spelling. Only the proof goes into the statement, not the role
        // password.
        const QString proof = platform::data::scramClientProof(
            rolePassword, c.value(1).toString(), c.value(0).toInt(),
            c.value(4).toString() + QStringLiteral(",VORNA_USER,") + c.value(2).toString());
        QSqlQuery p(QSqlDatabase::database(m_name, false));
        return p.exec(QStringLiteral("SELECT vorna.papel_provar('VORNA_USER', '%1')").arg(proof)) && p.next()
            && p.value(0).toBool();
    }

private:
    static int& serial()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// A login of the cluster made for one test, dropped with the object.
class ExtraLogin {
public:
    // Roles belong to the whole cluster and not to one database, so the process number keeps test
    // programs that run side by side apart: CHEFE in process 4242 becomes CHEFE4242. A role of
    // that name left by an earlier run is dropped first. The quotes in the SQL keep the capitals,
    // which PostgreSQL would otherwise fold to lower case.
    ExtraLogin(const QString& prefix, const QString& password)
        : name(QStringLiteral("%1%2").arg(prefix).arg(QCoreApplication::applicationPid())), password(password)
    {
        AdminSession admin(QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(name));
        admin.exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(name, password));
    }
    ~ExtraLogin()
    {
        // An exception that left a destructor would end the whole test program. PostgreSQL refuses
        // to drop a role that still owns something or holds rights on a database, so a test has to
        // take those back before this object goes.
        try {
            AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(name));
        } catch (const Error&) {
        }
    }
    ExtraLogin(const ExtraLogin&) = delete;
    ExtraLogin& operator=(const ExtraLogin&) = delete;
    QString name;
    QString password;
};

// The order of the two members matters: `server` is built from the path and the login of `demo`,
// so `demo` must be made first and outlive it. GoogleTest makes a new fixture object for each
// test.
class Attack : public ::testing::Test {
protected:
    DemoFixture demo;
    ServerCopy server{demo.path(), demo.login};
};

// Each refused call must leave the database as it was, and the one accepted call may change only
// what it was asked to. The snapshot holds the role's password hash, the number of DEMO logins,
// the number of slaughter records and the links between logins and companies.
TEST_F(Attack, ADemoDbThatRefusesChangesNothing)
{
    AdminSession admin(server.name());
    const auto state = [&] {
        return QStringList{admin.value("SELECT senha_hash FROM vorna.papel WHERE nome = 'VORNA_USER'").toString(),
                           admin.value("SELECT count(*) FROM pg_roles WHERE rolname = 'DEMO'").toString(),
                           admin.value("SELECT count(*) FROM vorna.registro_abate").toString(),
                           admin.value("SELECT string_agg(usuario || codigo_empresa, ',' ORDER BY 1) FROM "
                                       "vorna.usuario_empresa").toString()};
    };
    const ExtraLogin boss(QStringLiteral("CHEFE"), QStringLiteral("senha-do-chefe"));
    // A superuser is not bound by row security, which makes this login one that the tool has to
    // turn down.
    AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("ALTER ROLE \"%1\" SUPERUSER").arg(boss.name));
    const QStringList before = state();
    const QString url = server.serverName();
    const struct {
        QStringList arguments;
        QString stdinText;
        const char* says;
    } refused[] = {
        // Rows there and no --force.
        {{"demo-db", url, "--user", "DEMO"}, {}, "já tem dados"},
        {{"demo-db", url, "--role-password-stdin"}, "OUTRA0SENHA\n", "já tem dados"},
        // The demo's public role password, even with --force.
        {{"demo-db", url, "--force", "--role-password-stdin"}, QString::fromLatin1("DEHY1EUUT6EHVCXGGM3G05674449A\n"),
         "é pública"},
        // A login that does not exist, and one that may not be the module's.
        {{"demo-db", url, "--force", "--user", "NINGUEM"}, {}, "não existe"},
        {{"demo-db", url, "--force", "--user", boss.name}, {}, "não pode ser usado"},
    };
    // The snapshot is compared after every case and not once at the end, so a change is reported
    // with the arguments that caused it.
    for (const auto& c : refused) {
        const ToolOutcome outcome = runR08(c.arguments, c.stdinText);
        EXPECT_EQ(outcome.exitCode, 1) << c.arguments.join(' ').toStdString() << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(c.says))) << outcome.err.toStdString();
        EXPECT_EQ(state(), before) << c.arguments.join(' ').toStdString();
    }

    // Asked by name, with --force: the demo login and the rows, and nothing
    // else; the role password the server had stays.
    const ToolOutcome made = runR08({"demo-db", url, "--force", "--days", "1", "--animals", "50", "--user", "DEMO"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains("Login DEMO")) << made.out.toStdString();
    // No role password was given in this call, so the tool has to say that it kept the old one.
    // The stored hash, first in the snapshot, confirms it.
    EXPECT_TRUE(made.out.contains("Senha da função VORNA_USER: mantida")) << made.out.toStdString();
    EXPECT_EQ(admin.value("SELECT senha_hash FROM vorna.papel WHERE nome = 'VORNA_USER'").toString(), before.at(0));
    EXPECT_EQ(admin.value("SELECT string_agg(DISTINCT usuario, ',') FROM vorna.usuario_empresa").toString(), "DEMO");
    // This has to come before DROP ROLE, which fails while the role holds rights here. DROP OWNED
    // works on the current database, so it needs this connection and not one to postgres. A DEMO
    // role left behind would stay in the cluster and be counted by later snapshots.
    admin.exec("DROP OWNED BY \"DEMO\"");
    admin.exec("DROP ROLE \"DEMO\"");
}

// Compares two counts for each table: the rows that should be visible, worked out by the
// administrator from the owner expression, and the rows that the module's login really sees. A
// table added to the schema fails the count of tables below until it gets an entry here.
TEST_F(Attack, ALoginReadsOnlyItsCompaniesRowsInEveryTable)
{
    AdminSession admin(server.name());
    // Each table with the company that owns a row, as the administrator
    // reads it; NULL for the code lists every company shares.
    const struct {
        const char* table;
        // An SQL expression over the alias `t` that gives the row's company. Where a row is
        // reached through several others, min() brings it down to one value, since a subquery used
        // as a value may return one row at most. With a null pointer, every login is expected to
        // see the whole table.
        const char* owner;
    } tables[] = {
        {"empresa", "t.codigo_empresa"},
        {"parametros", "t.codigo_empresa"},
        {"linha_producao", "t.codigo_empresa"},
        {"almoxarifado", "t.codigo_empresa"},
        {"ordem_compra_gado", "t.codigo_empresa"},
        {"registro_abate", "t.codigo_empresa"},
        {"lote_abate", "(SELECT o.codigo_empresa FROM vorna.ordem_compra_gado o WHERE o.id_ordem_compra_gado = "
                       "t.id_ordem_compra_gado)"},
        {"registro_abate_destino", "(SELECT r.codigo_empresa FROM vorna.registro_abate r WHERE r.id_registro_abate = "
                                   "t.id_registro_abate)"},
        {"historico_anomalia", "(SELECT r.codigo_empresa FROM vorna.registro_abate r WHERE r.id_registro_abate = "
                               "t.id_registro_abate)"},
        {"endereco_almoxarifado", "(SELECT a.codigo_empresa FROM vorna.almoxarifado a WHERE a.codigo_almoxarifado = "
                                  "t.codigo_almoxarifado)"},
        {"camara", "(SELECT min(a.codigo_empresa) FROM vorna.endereco_almoxarifado e JOIN vorna.almoxarifado a "
                   "USING (codigo_almoxarifado) WHERE e.id_camara = t.id_camara)"},
        {"historico_abertura_camara", "(SELECT min(a.codigo_empresa) FROM vorna.endereco_almoxarifado e JOIN "
                                      "vorna.almoxarifado a USING (codigo_almoxarifado) WHERE e.id_camara = t.id_camara)"},
        {"pecuarista", "(SELECT min(o.codigo_empresa) FROM vorna.ordem_compra_gado o WHERE o.id_pecuarista = "
                       "t.id_pecuarista)"},
        {"propriedade_rural", "(SELECT min(o.codigo_empresa) FROM vorna.ordem_compra_gado o WHERE "
                              "o.id_propriedade_rural = t.id_propriedade_rural)"},
        {"usuario_empresa", "CASE WHEN t.usuario = current_setting('r08.teste_login') THEN t.codigo_empresa END"},
        {"destino_abate", nullptr},
        {"dia", nullptr},
        {"tipificacao_gado", nullptr},
        {"motivo_desclassificacao", nullptr},
        {"ponto_controle", nullptr},
    };
    // Every table of the module is in the list.
    EXPECT_EQ(admin.value("SELECT count(*) FROM pg_tables WHERE schemaname = 'vorna' AND tablename NOT LIKE 'papel%'")
                  .toInt(),
              int(std::size(tables)));

    // Read by the CASE for usuario_empresa, which gives NULL for the rows of other logins, and
    // NULL IN (1) does not count as true. SET lasts for this session only, so rowsOf must use the
    // same `admin` connection.
    admin.exec(QStringLiteral("SET r08.teste_login = '%1'").arg(demo.login.user));
    // Takes its connection from session::mainConnection() and not from a parameter, so it is
    // called only inside the blocks below, while their Session is open.
    const auto visible = [&](const char* table) {
        Connection& c = session::mainConnection();
        return singleValue(c, QStringLiteral("SELECT COUNT(*) FROM VORNA.%1").arg(QLatin1String(table))).toInt();
    };
    // With the owner "t.codigo_empresa" and companies "1" the condition is "t.codigo_empresa IN
    // (1)". Without an owner it is "true", and `companies` is not used.
    const auto rowsOf = [&](const char* table, const char* owner, const QString& companies) {
        return admin.value(QStringLiteral("SELECT count(*) FROM vorna.%1 t WHERE %2")
                               .arg(QLatin1String(table),
                                    owner ? QStringLiteral("%1 IN (%2)").arg(QLatin1String(owner), companies)
                                          : QStringLiteral("true")))
            .toInt();
    };

    // Company 1 only; then none.
    admin.exec(QStringLiteral("DELETE FROM vorna.usuario_empresa WHERE usuario = '%1' AND codigo_empresa = 2")
                   .arg(demo.login.user));
    {
        Session session(server.serverName(), demo.login);
        session.connection().open();
        for (const auto& t : tables) {
            const int expected = rowsOf(t.table, t.owner, QStringLiteral("1"));
            // With no rows expected, a login that sees nothing would pass without having shown
            // anything, so each table needs at least one row of company 1.
            EXPECT_GT(expected, 0) << t.table;
            EXPECT_EQ(visible(t.table), expected) << t.table << " (company 1)";
        }
    }
    admin.exec(QStringLiteral("DELETE FROM vorna.usuario_empresa WHERE usuario = '%1'").arg(demo.login.user));
    {
        Session session(server.serverName(), demo.login);
        session.connection().open();
        // Tables with an owner must now look empty, while the shared code lists stay complete.
        // rowsOf is called only for the shared ones, so the empty company list does not end up in
        // an "IN ()", which would be a syntax error.
        for (const auto& t : tables)
            EXPECT_EQ(visible(t.table), t.owner ? 0 : rowsOf(t.table, nullptr, {})) << t.table << " (no company)";
    }
}

// Tries logins whose rights reach beyond reading, first at set-up, where initPostgres must refuse
// them, and then on a login that gained such a right after it was accepted. In the second case the
// role step itself has to hold.
TEST_F(Attack, NoLoginThatCouldForgeTheRoleStepIsAccepted)
{
    const TestCluster& cluster = TestCluster::get();
    // A login that owns its database (and so has TEMPORARY and CREATE there).
    const ExtraLogin owner(QStringLiteral("DONO"), QStringLiteral("senha-do-dono"));
    const QString ownDb = server.name() + QStringLiteral("_own");
    AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("CREATE DATABASE %1 OWNER \"%2\"").arg(ownDb, owner.name));
    // Declared after `owner`, so it runs before that object's destructor. The other way round,
    // DROP ROLE would fail because the role still owns the database. FORCE ends connections that
    // are still open, which would block the drop.
    const auto dropOwnDb = qScopeGuard([&] {
        AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ownDb));
    });
    try {
        platform::server::initPostgres(cluster.url(ownDb), cluster.admin(), {owner.name, owner.password, "PAPEL1"});
        ADD_FAILURE() << "init-db took the database's owner";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("dono do banco")) << e.message().toStdString();
    }
    // to_regclass gives NULL for a missing table where a plain query would raise an error. The
    // table must be missing, which shows that the owner was refused before the objects were
    // created.
    EXPECT_FALSE(AdminSession(ownDb).value("SELECT to_regclass('vorna.papel') IS NOT NULL").toBool())
        << "refused, yet the objects were applied";

    // Rights given to a login on the module's database: each one refused.
    const ExtraLogin other(QStringLiteral("OUTRO"), QStringLiteral("senha-do-outro"));
    AdminSession admin(server.name());
    const struct {
        QString grant;
        QString revoke;
        const char* says;
    } rights[] = {
        {"GRANT TEMPORARY ON DATABASE " + server.name() + " TO \"%1\"",
         "REVOKE TEMPORARY ON DATABASE " + server.name() + " FROM \"%1\"", "TEMPORARY"},
        {"GRANT CREATE ON DATABASE " + server.name() + " TO \"%1\"",
         "REVOKE CREATE ON DATABASE " + server.name() + " FROM \"%1\"", "CREATE"},
        {"GRANT CREATE ON SCHEMA public TO \"%1\"", "REVOKE CREATE ON SCHEMA public FROM \"%1\"", "esquema public"},
        {"ALTER ROLE \"%1\" BYPASSRLS", "ALTER ROLE \"%1\" NOBYPASSRLS", "BYPASSRLS"},
        {"ALTER ROLE \"%1\" CREATEROLE", "ALTER ROLE \"%1\" NOCREATEROLE", "CREATEROLE"},
        {"GRANT pg_write_all_data TO \"%1\"", "REVOKE pg_write_all_data FROM \"%1\"", "pg_write_all_data"},
    };
    // One right at a time: it is granted, tried and taken back before the next, so the message can
    // only come from the right under test. A right on the database left in place would also stop
    // the login from being dropped at the end.
    for (const auto& r : rights) {
        admin.exec(r.grant.arg(other.name));
        try {
            platform::server::initPostgres(server.serverName(), cluster.admin(), {other.name, other.password, "PAPEL1"});
            ADD_FAILURE() << "accepted: " << r.grant.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.says))) << e.message().toStdString();
        }
        admin.exec(r.revoke.arg(other.name));
        // Membership in vorna_user is what a refused login must not have gained on the way, even
        // when the error itself was the right one.
        EXPECT_FALSE(admin.value(QStringLiteral("SELECT pg_has_role('%1', 'vorna_user', 'MEMBER')").arg(other.name))
                         .toBool())
            << "refused, yet made a member: " << r.grant.toStdString();
    }

    // A module login that was given TEMPORARY afterwards makes the staging
    // table itself, as the old mark was: it reads nothing all the same.
    admin.exec(QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO \"%2\"").arg(server.name(), demo.login.user));
    // Connects without the module's own steps, so at this point the login has its password but has
    // proved no role.
    RawLogin raw(server.name(), demo.login.user, demo.login.password);
    ASSERT_TRUE(raw.isOpen()) << raw.error().toStdString();
    EXPECT_TRUE(raw.exec("CREATE TEMPORARY TABLE clausula_in (chave bigint, numero numeric, data timestamp(0), "
                         "caracter text)"));
    // PostgreSQL lets any login set a parameter with a dotted name of its own, so a value found
    // there must not count as proof.
    EXPECT_TRUE(raw.exec("SET vorna.papel_marca = 'x'"));
    // An invalid value means that the read was refused. A count of 0 would be valid and would fail
    // here.
    EXPECT_FALSE(raw.value("SELECT count(*) FROM vorna.registro_abate").isValid());
    EXPECT_FALSE(raw.value("SELECT count(*) FROM vorna.papel_sessao").isValid());
    // A login that could write its own process number into this table could declare itself proved
    // without the role password.
    EXPECT_FALSE(raw.exec("INSERT INTO vorna.papel_sessao VALUES (pg_backend_pid(), 'x', session_user)"));
    // With the role password, the step by hand opens what the module reads.
    EXPECT_TRUE(raw.proveRole(demo.login.rolePassword));
    EXPECT_GT(raw.value("SELECT count(*) FROM vorna.registro_abate").toInt(), 0);
}

// Follows the role step through its misuse: a challenge and answer in one transaction, a second
// answer to the same challenge, then repeated wrong passwords. The blocks share the login and its
// count of failures, so their order matters.
TEST_F(Attack, TheRoleStepCannotBeGuessedAtFullSpeed)
{
    const QByteArray logBefore = serverLog();
    {
        // Asked and answered in one transaction, then taken back: refused,
        // even with the right password.
        RawLogin raw(server.name(), demo.login.user, demo.login.password);
        ASSERT_TRUE(raw.isOpen()) << raw.error().toStdString();
        // Puts both statements of proveRole into one transaction. A rollback would undo whatever
        // the server had noted about the try, so the server must not accept an answer there,
        // however right it is.
        ASSERT_TRUE(raw.exec("BEGIN"));
        EXPECT_FALSE(raw.proveRole(demo.login.rolePassword)) << "a challenge answered in its own transaction";
        ASSERT_TRUE(raw.exec("ROLLBACK"));
    }
    {
        // A wrong answer taken back by a rollback does not buy a second one.
        RawLogin raw(server.name(), demo.login.user, demo.login.password);
        // Asked outside the BEGIN, so the challenge is already committed and the answer below is
        // judged on its own merits.
        ASSERT_TRUE(raw.value("SELECT desafio FROM vorna.papel_desafio('VORNA_USER')").isValid());
        ASSERT_TRUE(raw.exec("BEGIN"));
        EXPECT_FALSE(raw.value("SELECT vorna.papel_provar('VORNA_USER', 'AAAA')").toBool());
        ASSERT_TRUE(raw.exec("ROLLBACK"));
        // The rollback must not bring the used challenge back to life. An error and a plain false
        // both count as refused here, since an invalid value converts to false.
        EXPECT_FALSE(raw.value("SELECT vorna.papel_provar('VORNA_USER', 'AAAA')").toBool());
        EXPECT_FALSE(raw.value("SELECT count(*) FROM vorna.dia").isValid());
    }
    // Five wrong answers, each in a session of its own.
    int wait = 0;
    // A new connection for each try shows that failures are counted for the login and not for the
    // session. The wait comes with the challenge, before the answer, so each round reports the
    // effect of the failures before it. Even the fifth round still expects 0.
    for (int i = 0; i < 5; ++i) {
        RawLogin raw(server.name(), demo.login.user, demo.login.password);
        ASSERT_TRUE(raw.isOpen()) << raw.error().toStdString();
        EXPECT_FALSE(raw.proveRole(QStringLiteral("ERRADA%1").arg(i), &wait));
        EXPECT_EQ(wait, 0) << "held back after " << i << " failures";
    }
    // The sixth try is refused before any answer, even with the right password.
    {
        RawLogin raw(server.name(), demo.login.user, demo.login.password);
        // proveRole gives up when it sees the wait, so the right password is not even tried. That
        // is why the wait is checked as well as the result.
        EXPECT_FALSE(raw.proveRole(demo.login.rolePassword, &wait));
        EXPECT_GT(wait, 0);
        // The module's own way in meets the same limit and has to turn it into a message for the
        // user. This is also the second refusal that the log is searched for.
        Session session(server.serverName(), demo.login);
        try {
            session.connection().open();
            ADD_FAILURE() << "opened while the login is held back";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("Muitas tentativas")) << e.message().toStdString();
        }
    }
    // Another login that has not been failing goes in at once.
    const ExtraLogin other(QStringLiteral("CALMO"), QStringLiteral("senha-calma"));
    // Membership is granted by hand because this login did not go through the set-up. It proves
    // the same role password that is refused to the other login at this moment, so the hold
    // applies to one login and not to the role.
    AdminSession(server.name()).exec(QStringLiteral("GRANT vorna_user TO \"%1\"").arg(other.name));
    {
        RawLogin raw(server.name(), other.name, other.password);
        EXPECT_TRUE(raw.proveRole(demo.login.rolePassword));
    }
    // One line in the server's log for each failure and refusal, and no secret there.
    const QByteArray log = serverLog().mid(logBefore.size());
    const QByteArray who = demo.login.user.toUtf8();
    int failures = 0;
    int refusals = 0;
    for (const QByteArray& line : log.split('\n')) {
        if (!line.contains(who))
            continue;
        // The two phrases are joined by "or", so a line adds at most 1 even if it holds both.
        failures += line.contains("falhou para o login") || line.contains("sem desafio");
        refusals += line.contains("recusada para o login");
    }
    // Lower bounds, because the blocks before the five wrong passwords may leave lines of their
    // own. The two refusals are the try by hand and the module's own connection.
    EXPECT_GE(failures, 5) << log.toStdString();
    EXPECT_GE(refusals, 2) << log.toStdString();
    // Searches all the new text and not just the lines that name the login.
    EXPECT_FALSE(log.contains(demo.login.rolePassword.toUtf8()));
}

TEST_F(Attack, NoPasswordInAnyServerLog)
{
    AdminSession admin(QStringLiteral("postgres"));
    // Settings made with ALTER DATABASE reach only sessions that start afterwards, so they must
    // come before the Session below. Together the two make the server log every statement when it
    // arrives and again with its duration.
    admin.exec(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(server.name()));
    admin.exec(QStringLiteral("ALTER DATABASE %1 SET log_min_duration_statement = 0").arg(server.name()));
    const QByteArray logBefore = serverLog();
    {
        Session session(server.serverName(), demo.login);
        session.connection().open();
        EXPECT_GT(singleValue(session.connection(), "SELECT COUNT(*) FROM VORNA_PEC.REGISTRO_ABATE").toInt(), 0);
    }
    const QByteArray log = serverLog().mid(logBefore.size());
    // Shows that the statements of the role step did reach the log. Without this check, the
    // absence of the passwords would prove nothing.
    EXPECT_TRUE(log.contains("papel_provar")) << "the statements were not logged";
    EXPECT_FALSE(log.contains(demo.login.rolePassword.toUtf8())) << log.toStdString();
    EXPECT_FALSE(log.contains(demo.login.password.toUtf8())) << log.toStdString();
}

// Mixes rows with and without a key to show that generated keys make way for given ones, and that
// each row takes its company from its record, since no INSERT here names empresa_dona.
TEST_F(Attack, AKeyLeftOutIsGeneratedAsOnTheEmbeddedFile)
{
    AdminSession admin(server.name());
    const qint64 last = admin.value("SELECT max(id_historico_anomalia) FROM vorna.historico_anomalia").toLongLong();
    const qint64 record = admin.value("SELECT min(id_registro_abate) FROM vorna.registro_abate WHERE codigo_empresa = 2")
                              .toLongLong();
    // Left out, given, left out again: no collision, and each row is its record's company's.
    admin.exec(QStringLiteral("INSERT INTO vorna.historico_anomalia (id_registro_abate, banda, ponto_controle) "
                              "VALUES (%1, 'A', 'CAM')")
                   .arg(record));
    // With `last` at 500, the first row gets a key above 500 and this one gets 600. A generator
    // that took no notice of given keys would go on from the first row's and run into 600 later.
    admin.exec(QStringLiteral("INSERT INTO vorna.historico_anomalia (id_historico_anomalia, id_registro_abate, banda, "
                              "ponto_controle) VALUES (%1, %2, 'B', 'CAM')")
                   .arg(last + 100)
                   .arg(record));
    admin.exec(QStringLiteral("INSERT INTO vorna.historico_anomalia (id_registro_abate, banda, ponto_controle) "
                              "VALUES (%1, 'A', 'CAM')")
                   .arg(record));
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(*) FROM vorna.historico_anomalia WHERE id_historico_anomalia > %1")
                              .arg(last))
                  .toInt(),
              3);
    // The given key is last + 100, so a larger maximum can only be the third row's, generated
    // beyond it.
    EXPECT_GT(admin.value("SELECT max(id_historico_anomalia) FROM vorna.historico_anomalia").toLongLong(), last + 100);
    // Reads "1:2" when there is one distinct owner and it is company 2, the company of the chosen
    // record.
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(DISTINCT empresa_dona) || ':' || min(empresa_dona) FROM "
                                         "vorna.historico_anomalia WHERE id_historico_anomalia > %1")
                              .arg(last))
                  .toString(),
              "1:2");
    admin.exec("INSERT INTO vorna.historico_abertura_camara (id_camara, data_abate) VALUES (NULL, NULL)");
    // A record moved to another company takes its rows along.
    admin.exec(QStringLiteral("UPDATE vorna.registro_abate SET codigo_empresa = 1 WHERE id_registro_abate = %1").arg(record));
    // IS DISTINCT FROM also counts rows whose owner is NULL, which a plain <> would pass over. The
    // given and the generated keys are all among the rows checked.
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(*) FROM vorna.historico_anomalia WHERE id_registro_abate = %1 "
                                         "AND empresa_dona IS DISTINCT FROM 1")
                              .arg(record))
                  .toInt(),
              0);
}

// A server on loopback that declines TLS and asks for the password in
// clear; it keeps whatever the client sends after its request.
class FakeServer {
public:
    // The port in the address is left at 0, so the system picks a free one and getsockname reads
    // it back. The socket is listening before the thread starts, so a client can connect as soon
    // as the constructor returns. The thread comes last because serve() uses the other members.
    FakeServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw Error(QStringLiteral("fake server: no port"));
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeServer()
    {
        // The thread looks at the flag between clients, at least every 50 ms when idle; a client
        // in progress can hold it for the 2 seconds of a read. The join must come before the
        // close, or the thread could poll a descriptor that is closed or already used for
        // something else.
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port = 0;
    // Gives a copy taken under the lock, since the thread may be adding to the bytes. What several
    // connections sent is joined into one array.
    QByteArray received() const
    {
        std::lock_guard lock(m_mutex);
        return m_afterRequest;
    }
    int connections() const { return m_connections; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                continue;
            ++m_connections;
            talk(client);
            ::close(client);
        }
    }
    // Appends what one read brings. False stands for 2 seconds of silence, a closed connection or
    // an error alike, and talk() takes each of them as the end.
    static bool readSome(int fd, QByteArray& into)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, n);
        return true;
    }
    void talk(int fd)
    {
        QByteArray in;
        if (!readSome(fd, in))
            return;
        // SSLRequest: length 8, code 80877103. No TLS here.
        if (in.size() >= 8 && qFromBigEndian<qint32>(in.constData() + 4) == 80877103) {
            // A single N is the protocol's answer that TLS is not available. The client may then
            // go on in clear, so the buffer is emptied and the next read waits for its start-up
            // message. A client that did not ask for TLS skips this branch, because its first
            // message is the start-up already.
            if (::write(fd, "N", 1) != 1)
                return;
            in.clear();
            if (!readSome(fd, in))
                return;
        }
        // The start-up message; ask for the password in clear.
        const char request[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
        // Nine bytes: the letter R, the length 8, which counts itself and the code but not the
        // letter, and the code 3 for a password in clear.
        if (::write(fd, request, sizeof request) != ssize_t(sizeof request))
            return;
        QByteArray after;
        // Collects until the client closes or stays silent for 2 seconds. Whatever comes here was
        // sent in answer to the request for the password.
        while (readSome(fd, after)) {
        }
        std::lock_guard lock(m_mutex);
        m_afterRequest += after;
    }

    int m_fd = -1;
    std::thread m_thread;
    // Set by the test's thread and read by the server's, hence atomic, as is the counter below.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    // Guards m_afterRequest. It is mutable so that received() can lock it and stay const.
    mutable std::mutex m_mutex;
    QByteArray m_afterRequest;
};

TEST_F(Attack, NoPasswordGoesToAServerThatHasNotProvedItself)
{
    const QString password = demo.login.password;
    // Declines TLS, then asks for the password in clear: by default, and
    // with a plain connection asked for by name, it gets nothing.
    for (const QString& options : {QString(), QStringLiteral("?sslmode=disable")}) {
        // A new server for each option, so the bytes and connections counted belong to that option
        // alone.
        FakeServer fake;
        Session session(QStringLiteral("postgres://127.0.0.1:%1/r08%2").arg(fake.port).arg(options), demo.login);
        try {
            session.connection().open();
            ADD_FAILURE() << "connected to the fake server";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("a senha não foi enviada")) << e.message().toStdString();
        }
        // The client must have reached the server, otherwise the empty result below would only
        // mean that nobody called.
        EXPECT_GE(fake.connections(), 1) << options.toStdString();
        EXPECT_FALSE(fake.received().contains(password.toUtf8())) << options.toStdString();
        // Goes further than the line above: not one byte may follow the request, so a password in
        // some changed form would fail as well.
        EXPECT_TRUE(fake.received().isEmpty()) << options.toStdString() << ": " << fake.received().toStdString();
    }
    // "allow" and "prefer" let the server choose: refused before connecting.
    for (const char* mode : {"allow", "prefer"})
        EXPECT_THROW(platform::data::PostgresUrl::parse(server.serverName() + "?sslmode=" + mode), Error) << mode;

    // The real server over TLS, for a login it asks for the password in
    // clear (pg_hba's "password"): without channel binding, nothing is sent.
    const QString clearUser = QStringLiteral("R08_CLARO");
    AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(clearUser));
    AdminSession(QStringLiteral("postgres"))
        .exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2' IN ROLE vorna_user").arg(clearUser, password));
    // Runs on every way out of the test, including a failed check or an exception. The Session in
    // the block below is gone by then.
    const auto dropClear = qScopeGuard([&] {
        AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(clearUser));
    });
    {
        // The password and the role password are both right, so only the way the server asks for
        // the password can make this fail.
        Session session(server.serverName(), Login{clearUser, password, demo.login.rolePassword});
        try {
            session.connection().open();
            ADD_FAILURE() << "gave the password to a server that asked for it in clear";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("channel binding")) << e.message().toStdString();
        }
    }
    // The server proved by its certificate: the module's connection, verified, on TLS.
    Session session(server.serverName() + "?sslmode=verify-full&sslrootcert=" + TestCluster::get().ca, demo.login);
    // verify-full checks that the certificate comes from the given authority and that it names the
    // host connected to.
    session.connection().open();
    // pg_stat_ssl has one row for each server process, so the query looks up its own and confirms
    // from the server's side that this connection is encrypted.
    EXPECT_TRUE(singleValue(session.connection(), "SELECT SSL FROM PG_STAT_SSL WHERE PID = PG_BACKEND_PID()").toBool());
}

} // namespace
