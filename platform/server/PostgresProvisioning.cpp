/*
 * Prepares a PostgreSQL database for the module and fills its tables from an SQLite file. Each of
 * the three commands opens one AdminConnection, writes between begin and commit, and holds a guard
 * that rolls back when an exception passes. Failures travel as exceptions: run throws when a
 * statement fails, so the helpers return no status. The set-up commands apply the objects script
 * before anything else, because the role verifier, the login's membership and the rows all use
 * what lives in the schema vorna or the role vorna_user. Text that cannot be bound as a parameter
 * goes through quotedName or literal.
 */
#include "platform/server/PostgresProvisioning.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/PostgresUrl.h"
#include "platform/data/Scram.h"
#include "platform/server/Database.h"
#include "platform/server/DemoDatabase.h"
#include "platform/server/PasswordHash.h"

#include <QAtomicInteger>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <optional>

#include <sqlite3.h>

namespace r08::platform::server {

namespace {

// The included file has to expand to a string literal, since it is pasted in as the initialiser;
// the text is read back as UTF-8.
const char* const kServerObjects =
#include "platform/server/PostgresServerObjects.inc"
    ;

// The module's tables in an order that needs nothing before it.
const char* const kTables[] = {
    "EMPRESA", "PARAMETROS", "LINHA_PRODUCAO", "ALMOXARIFADO", "CAMARA", "ENDERECO_ALMOXARIFADO", "PECUARISTA",
    "PROPRIEDADE_RURAL", "ORDEM_COMPRA_GADO", "DESTINO_ABATE", "LOTE_ABATE", "DIA", "TIPIFICACAO_GADO",
    "MOTIVO_DESCLASSIFICACAO", "HISTORICO_ABERTURA_CAMARA", "REGISTRO_ABATE", "REGISTRO_ABATE_DESTINO",
    "PONTO_CONTROLE", "HISTORICO_ANOMALIA", "USUARIO_EMPRESA",
};

// Numbers the connection names. Qt keeps connections in one registry by name, and adding a name
// again replaces the earlier connection, so two objects alive at once need different names.
QAtomicInteger<int> adminConnections;

// An administrator's connection to the database of the SERVER NAME, closed
// and removed with the object.
class AdminConnection {
public:
    AdminConnection(const QString& serverName, const PostgresAdmin& admin)
        : m_name(QStringLiteral("r08.server.postgres.%1").arg(++adminConnections))
    {
        const data::PostgresUrl url = data::PostgresUrl::parse(serverName);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw Error(QStringLiteral("Driver do PostgreSQL (QPSQL, pacote libqt6sql6-psql) não está instalado."));
        // The error text lives outside the block because db has to be gone before close() runs: Qt
        // warns about a connection removed while a QSqlDatabase still refers to it, and leaves
        // that object unusable.
        QString failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            db.setHostName(url.host);
            db.setPort(url.port);
            db.setDatabaseName(url.database);
            db.setUserName(admin.user);
            db.setPassword(admin.password);
            db.setConnectOptions(url.driverOptions(10));
            // Comes before open(), since the driver authenticates there and a refusal afterwards
            // would be too late.
            data::refuseCleartextPassword(url, admin.user, 10);
            if (!db.open())
                failure = db.lastError().databaseText().trimmed();
        }
        if (!failure.isEmpty()) {
            // A constructor that throws never reaches its destructor, so the registered connection
            // is removed by hand.
            close();
            throw Error(QStringLiteral("Não foi possível conectar a %1 como %2: %3").arg(url.display(), admin.user, failure));
        }
    }
    ~AdminConnection() { close(); }
    AdminConnection(const AdminConnection&) = delete;
    AdminConnection& operator=(const AdminConnection&) = delete;

    // Looks the connection up by name at each call instead of keeping a QSqlDatabase member, which
    // would still be alive when close() removes the connection. The false keeps Qt from reopening
    // it on the way.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // All writes of a command in one transaction: what it refuses, or what
    // fails half way, leaves the database as it was.
    void begin() const
    {
        if (!db().transaction())
            throw Error(QStringLiteral("Erro no servidor PostgreSQL: %1").arg(db().lastError().databaseText()));
    }
    void commit() const
    {
        if (!db().commit())
            throw Error(QStringLiteral("Erro no servidor PostgreSQL: %1").arg(db().lastError().databaseText()));
    }
    // Ignores the driver's answer: the callers are failure guards, and the error already on its
    // way is the one to report.
    void rollback() const { db().rollback(); }

    // Gives the first column of the first row, or an invalid QVariant when no row came back. The
    // existence checks rely on that: they select a constant 1 and ask only isValid().
    QVariant value(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query = run(sql, values);
        return query.next() ? query.value(0) : QVariant();
    }

    // Runs SQL text (several statements allowed when nothing is bound).
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(db());
        bool ok = false;
        // Text without values goes to exec() unprepared, because PostgreSQL prepares one statement
        // at a time. With values, position 0 is the first question mark. Once ok is false the
        // later steps are skipped, so lastError() still belongs to the step that failed.
        if (values.isEmpty()) {
            ok = query.exec(sql);
        } else {
            ok = query.prepare(sql);
            for (int i = 0; ok && i < values.size(); ++i)
                query.bindValue(i, values.at(i));
            ok = ok && query.exec();
        }
        if (!ok)
            throw Error(QStringLiteral("Erro no servidor PostgreSQL: %1").arg(query.lastError().databaseText().trimmed()));
        return query;
    }

    // A value as an SQL literal, escaped by the driver.
    QString literal(const QVariant& value) const
    {
        // The driver chooses the form by the field's type, so the type is taken from the value: a
        // QString becomes a quoted string with its inner quotes doubled, a QByteArray becomes a
        // bytea literal.
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        return db().driver()->formatValue(field);
    }

private:
    void close()
    {
        if (QSqlDatabase::contains(m_name)) {
            // The temporary dies at the end of this statement, so no copy refers to the connection
            // when the next one removes it.
            QSqlDatabase::database(m_name, false).close();
            QSqlDatabase::removeDatabase(m_name);
        }
    }

    QString m_name;
};

// Makes an SQL identifier: a"b becomes "a""b". The quotes also keep the case. Without them
// PostgreSQL would fold DEMO to demo, another role than the one loginExists looks up.
QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

QString postgresServerObjectsScript()
{
    return QString::fromUtf8(kServerObjects);
}

QStringList postgresServerObjectsStatements()
{
    // Qt's driver reports the first result of a text of several statements
    // only, so a later failure would pass unseen: one statement at a time.
    // The script ends each statement at the end of a line, outside "$$".
    QStringList statements;
    QString current;
    bool inBody = false;
    for (const QString& line : postgresServerObjectsScript().split(QLatin1Char('\n'))) {
        // Blank lines and comments are dropped only outside a body; between the "$$" marks they
        // are part of the function's text and stay.
        if (!inBody && (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        current += line + QLatin1Char('\n');
        // One "$$" on a line opens or closes a body; two do both and change nothing. The switch
        // comes before the semicolon test, so a closing line such as "$$ LANGUAGE plpgsql;" ends
        // its statement right there.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        // The semicolon has to be the last thing on the line. With a comment after it, the next
        // statement would be joined to this one.
        if (!inBody && line.trimmed().endsWith(QLatin1Char(';'))) {
            statements << current;
            current.clear();
        }
    }
    // A last statement without its semicolon is still handed out rather than lost.
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

namespace {

// Logins are quoted into statements (CREATE ROLE takes no parameter): plain names only.
QString checkedLoginName(const QString& user)
{
    // " demo " becomes DEMO. The lookups in pg_roles and the quoted names both compare case
    // exactly, so they have to work with this form and not with what was typed.
    const QString name = user.trimmed().toUpper();
    if (name.isEmpty())
        throw Error(QStringLiteral("Informe o usuário do módulo (--user)."));
    // One letter and up to 62 more characters make 63, the longest name PostgreSQL keeps by
    // default; it would cut a longer one, which then no longer matches the name looked up.
    // Accented letters are refused too.
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_]{0,62}$"));
    if (!plainName.match(name).hasMatch())
        throw Error(QStringLiteral("Usuário inválido: \"%1\" (letras, dígitos e _, começando por uma letra).").arg(name));
    return name;
}

// What would let a login read past row level security, forge a passed role
// step or plant objects that other sessions run; empty when none. Read as
// the database stands (inside the set-up's transaction, after the script
// took TEMPORARY from PUBLIC): also what comes through roles it belongs to.
QStringList loginRisks(const AdminConnection& server, const QString& user)
{
    // The number in each branch only fixes the order of the message. l holds the login's oid and
    // is empty for a name that does not exist; every branch depends on it, so an unknown login
    // shows no risk at all and has to be checked again once it is made. pg_has_role with MEMBER
    // follows membership through other roles, counts what the login could reach by SET ROLE, and
    // is true of a superuser for every role.
    static const char* const kRisks = R"sql(
WITH l AS (SELECT oid FROM pg_catalog.pg_roles WHERE rolname = ?)
SELECT r FROM (
  SELECT 1 AS o, 'é superusuário, ignora a segurança por linha (BYPASSRLS) ou cria papéis (CREATEROLE), ou pertence a um papel assim' AS r
   WHERE EXISTS (SELECT 1 FROM pg_catalog.pg_roles x, l
                  WHERE (x.rolsuper OR x.rolbypassrls OR x.rolcreaterole) AND pg_catalog.pg_has_role(l.oid, x.oid, 'MEMBER'))
  UNION ALL
  SELECT 2, 'pertence a ' || x.rolname || ', que lê ou escreve todos os dados ou arquivos do servidor'
    FROM pg_catalog.pg_roles x, l
   WHERE x.rolname IN ('pg_read_all_data', 'pg_write_all_data', 'pg_read_server_files', 'pg_write_server_files',
                       'pg_execute_server_program')
     AND pg_catalog.pg_has_role(l.oid, x.oid, 'MEMBER')
  UNION ALL
  SELECT 3, 'é dono do banco de dados (ou pertence ao papel dono)'
    FROM pg_catalog.pg_database d, l
   WHERE d.datname = pg_catalog.current_database() AND pg_catalog.pg_has_role(l.oid, d.datdba, 'MEMBER')
  UNION ALL
  SELECT 4, 'pode criar tabelas temporárias no banco (TEMPORARY)'
    FROM l WHERE pg_catalog.has_database_privilege(l.oid, pg_catalog.current_database(), 'TEMPORARY')
  UNION ALL
  SELECT 5, 'pode criar esquemas no banco (CREATE)'
    FROM l WHERE pg_catalog.has_database_privilege(l.oid, pg_catalog.current_database(), 'CREATE')
  UNION ALL
  SELECT 6, 'é dono do esquema ' || n.nspname || ' ou pode criar objetos nele'
    FROM pg_catalog.pg_namespace n, l
   WHERE n.nspname IN ('vorna', 'oracle', 'public')
     AND (pg_catalog.pg_has_role(l.oid, n.nspowner, 'MEMBER') OR pg_catalog.has_schema_privilege(l.oid, n.oid, 'CREATE'))
  UNION ALL
  SELECT 7, 'é dono de objetos do esquema vorna'
   WHERE EXISTS (SELECT 1 FROM pg_catalog.pg_class c, l
                  WHERE c.relnamespace = pg_catalog.to_regnamespace('vorna') AND pg_catalog.pg_has_role(l.oid, c.relowner, 'MEMBER')
                 UNION ALL
                 SELECT 1 FROM pg_catalog.pg_proc p, l
                  WHERE p.pronamespace = pg_catalog.to_regnamespace('vorna') AND pg_catalog.pg_has_role(l.oid, p.proowner, 'MEMBER'))
) risks ORDER BY o
)sql";
    // Before the script ran, the schema vorna may not exist: to_regnamespace
    // is NULL then, and nothing is owned there.
    QStringList risks;
    // One row for each reason. Branches 2 and 6 can give several, one for each role or schema that
    // matches.
    for (QSqlQuery q = server.run(QString::fromUtf8(kRisks), {user}); q.next();)
        risks << q.value(0).toString();
    return risks;
}

// Joins all the reasons into one error, so a single run shows the administrator the whole list.
void refuseRiskyLogin(const AdminConnection& server, const QString& user)
{
    const QStringList risks = loginRisks(server, user);
    if (!risks.isEmpty())
        throw Error(QStringLiteral("O login %1 não pode ser usado pelo módulo: %2. Com isso ele leria os dados sem a "
                                   "senha da função ou de empresas que não são suas; use outro login ou retire esses "
                                   "direitos.")
                        .arg(user, risks.join(QStringLiteral("; "))));
}

// The comparison is exact, so the name has to come from checkedLoginName: demo would not find
// DEMO.
bool loginExists(const AdminConnection& server, const QString& user)
{
    return server.value(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?"), {user}).isValid();
}

// Everything refused for lack of something on the server, before any write.
void checkServer(const AdminConnection& server)
{
    // This view lists the extensions whose files the server has, created in this database or not,
    // so a database that was never set up passes as well.
    if (!server.value(QStringLiteral("SELECT 1 FROM pg_catalog.pg_available_extensions WHERE name = 'orafce'"))
             .isValid())
        throw Error(QStringLiteral("A extensão orafce não está instalada no servidor PostgreSQL (Debian: pacote "
                                   "postgresql-15-orafce); nada foi alterado."));
}

// Needs the caller's transaction: the first statement that fails throws and ends the loop, and
// only the rollback takes back the ones before it.
void applyObjects(const AdminConnection& server)
{
    for (const QString& statement : postgresServerObjectsStatements())
        server.run(statement);
}

void setRoleVerifier(const AdminConnection& server, const QString& rolePassword, int iterations)
{
    server.run(QStringLiteral("SELECT vorna.definir_senha_papel('VORNA_USER', ?)"),
               {data::scramVerifier(rolePassword, iterations)});
}

// Makes the login (or sets the password of an existing one) and makes it a
// member of vorna_user. Returns what it did, for the command's output.
QString provideLogin(const AdminConnection& server, const QString& user, const QString& password)
{
    const QString name = quotedName(user);
    // PostgreSQL stores a PASSWORD that already is a SCRAM verifier as it stands. It goes in as a
    // literal because CREATE ROLE and ALTER ROLE take no bound parameters.
    const QString verifier = server.literal(data::scramVerifier(password, 4096));
    // Asked before the statements below, after which the login exists either way and the returned
    // line could not tell the two cases apart.
    const bool existed = loginExists(server, user);
    // An existing login keeps its other attributes: ALTER ROLE sets only LOGIN and the password
    // here, so a SUPERUSER stays one and is left for refuseRiskyLogin to find.
    if (existed)
        server.run(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(name, verifier));
    else
        server.run(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOBYPASSRLS NOCREATEROLE NOCREATEDB PASSWORD %2")
                       .arg(name, verifier));
    server.run(QStringLiteral("GRANT vorna_user TO %1").arg(name));
    return existed ? QStringLiteral("Login %1: senha trocada; membro de vorna_user").arg(user)
                   : QStringLiteral("Login %1 criado, membro de vorna_user").arg(user);
}

bool hasObjects(const AdminConnection& server)
{
    // One table stands for the whole script, which is applied in a single transaction. to_regclass
    // gives NULL for a missing name, where a plain query on the table would fail.
    return server.value(QStringLiteral("SELECT pg_catalog.to_regclass('vorna.registro_abate') IS NOT NULL")).toBool();
}

// The module's tables that hold rows; empty when none or when the objects are not there yet.
QStringList tablesWithRows(const AdminConnection& server)
{
    QStringList tables;
    // Without the objects, the SELECTs below would throw on the first missing table instead of
    // finding it empty.
    if (!hasObjects(server))
        return tables;
    for (const char* table : kTables) {
        const QString name = QStringLiteral("vorna.") + QString::fromLatin1(table).toLower();
        if (server.value(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name)).isValid())
            tables << QString::fromLatin1(table);
    }
    return tables;
}

// Copies the rows of the embedded file, table by table; `grantee` (when not
// empty) takes the place of every login of the file's company grants.
int copyRows(const RawConnection& source, const AdminConnection& target, bool replace,
             const std::optional<QString>& grantee)
{
    // grantee has three states: nullopt copies the company grants with the logins they have in the
    // file, an empty name copies none of them, and any other name receives them all.
    int copied = 0;
    for (const char* table : kTables) {
        const QString name = QStringLiteral("vorna.") + QString::fromLatin1(table).toLower();
        const bool grants = qstrcmp(table, "USUARIO_EMPRESA") == 0;
        if (replace) {
            target.run(QStringLiteral("DELETE FROM %1").arg(name));
        } else if (target.value(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name)).isValid()) {
            // copyToPostgres gets here without having looked at the tables first. A refusal at a
            // later table throws, and the caller's rollback also takes back the tables already
            // copied.
            throw Error(QStringLiteral("A tabela %1 já tem dados no servidor; use --force para substituí-los.")
                            .arg(QString::fromLatin1(table)));
        }
        // Stands after the DELETE, so with replace the old grants are gone even when no new ones
        // are copied.
        if (grants && grantee && grantee->isEmpty())
            continue;
        // Grants of several logins fall together under one name: (A, 1), (B, 1) and (B, 2) become
        // (name, 1) and (name, 2). Without DISTINCT, company 1 would come twice.
        const QString select = grants && grantee
            ? QStringLiteral("SELECT DISTINCT ?1 AS USUARIO, CODIGO_EMPRESA FROM main.USUARIO_EMPRESA")
            : QStringLiteral("SELECT * FROM main.%1").arg(QLatin1String(table));
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(source.handle(), select.toUtf8(), -1, &stmt, nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(source.handle())));
        // Runs at the end of each table's turn and also when an INSERT throws, so no statement is
        // left open on the source when it closes.
        const ScopeExit finalize([stmt] { sqlite3_finalize(stmt); });
        // SQLITE_STATIC makes SQLite use these bytes in place without a copy, so they need a
        // variable that outlives the stepping below; a temporary would be gone after the bind.
        QByteArray grantee8;
        if (grants && grantee) {
            grantee8 = grantee->toUtf8();
            sqlite3_bind_text(stmt, 1, grantee8.constData(), int(grantee8.size()), SQLITE_STATIC);
        }
        const int columns = sqlite3_column_count(stmt);
        // The INSERT names its columns from the SQLite result, so the two databases may order them
        // differently, but each name has to exist in the target table.
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf8(sqlite3_column_name(stmt, c)).toLower();
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(name, names.join(QLatin1String(", ")));
        QString batch;
        int rows = 0;
        // Sends the collected rows as one INSERT. 2500 rows go out as 1000, 1000 and 500; with
        // 2000 the last call finds rows at 0 and sends nothing, since a VALUES without rows would
        // be a syntax error.
        auto flush = [&] {
            if (rows > 0)
                target.run(head + batch);
            copied += rows;
            batch.clear();
            rows = 0;
        };
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            batch += rows ? QStringLiteral(",(") : QStringLiteral("(");
            for (int c = 0; c < columns; ++c) {
                if (c)
                    batch += QLatin1Char(',');
                // In SQLite the type belongs to the value, not to the column, so the form is
                // chosen cell by cell.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL: batch += QLatin1String("NULL"); break;
                case SQLITE_INTEGER: batch += QString::number(sqlite3_column_int64(stmt, c)); break;
                // 17 significant digits bring a double back exactly. With Qt's default of 6,
                // 1234567.5 would arrive as 1.23457e+06.
                case SQLITE_FLOAT: batch += QString::number(sqlite3_column_double(stmt, c), 'g', 17); break;
                case SQLITE_BLOB:
                    // The length is passed along because a blob may hold zero bytes, at which a
                    // plain C string would end.
                    batch += target.literal(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                                       sqlite3_column_bytes(stmt, c)));
                    break;
                default:
                    batch += target.literal(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                    break;
                }
            }
            batch += QLatin1Char(')');
            if (++rows == 1000)
                flush();
        }
        // The loop ends on a read error as well; only SQLITE_DONE says that the last row was
        // reached. Without this test a damaged source would pass as a shorter table.
        if (rc != SQLITE_DONE)
            throw Error(QString::fromUtf8(sqlite3_errmsg(source.handle())));
        flush();
    }
    return copied;
}

} // namespace

void initPostgres(const QString& serverName, const PostgresAdmin& admin, const PostgresLogin& login)
{
    // The arguments are checked before the connection is opened, so a bad name or an empty
    // password never reaches the server.
    const QString user = checkedLoginName(login.user);
    if (login.password.isEmpty())
        throw Error(QStringLiteral("Informe a senha do usuário do módulo."));
    checkRolePasswordForm(login.rolePassword);
    const AdminConnection server(serverName, admin);
    checkServer(server);
    if (loginExists(server, user))
        refuseRiskyLogin(server, user);

    server.begin();
    // Declared after server and therefore destroyed before it: the rollback still finds its
    // connection open.
    const OnFailure rollback([&server] { server.rollback(); });
    // The order matters: setRoleVerifier calls a function of the schema vorna, and provideLogin
    // grants the role vorna_user.
    applyObjects(server);
    setRoleVerifier(server, login.rolePassword, login.roleHashIterations);
    provideLogin(server, user, login.password);
    // As the script left the database: TEMPORARY no longer comes from PUBLIC.
    refuseRiskyLogin(server, user);
    server.commit();
}

void copyToPostgres(const QString& sqliteFile, const QString& serverName, const PostgresAdmin& admin, bool replace)
{
    const RawConnection source(sqliteFile);
    const AdminConnection target(serverName, admin);
    target.begin();
    const OnFailure rollback([&target] { target.rollback(); });
    // nullopt, unlike an empty name, keeps the file's company grants as they are.
    copyRows(source, target, replace, std::nullopt);
    // From here the rows stay: if ANALYZE fails, the command reports an error but the copy is not
    // undone.
    target.commit();
    // The planner needs to know the tables' sizes for the report's joins.
    target.run(QStringLiteral("ANALYZE"));
}

QStringList demoToPostgres(const QString& sqliteFile, const QString& serverName, const PostgresAdmin& admin,
                           const PostgresDemo& demo)
{
    // Everything the command refuses is known before its first write.
    const QString grantee = demo.login.isEmpty() ? QString() : checkedLoginName(demo.login);
    if (!demo.rolePassword.isEmpty()) {
        checkRolePasswordForm(demo.rolePassword);
        if (demo.rolePassword == kDemoRolePassword)
            throw Error(QStringLiteral("A senha de demonstração da função VORNA_USER é pública: num servidor, informe "
                                       "outra (--role-password-stdin ou R08_ROLE_PASSWORD); nada foi alterado."));
    }
    const AdminConnection server(serverName, admin);
    checkServer(server);
    // Read before applyObjects runs, after which the answer would be yes in either case; the first
    // line of the report needs the state as it was found.
    const bool objects = hasObjects(server);
    if (const QStringList full = tablesWithRows(server); !full.isEmpty() && !demo.replace)
        throw Error(QStringLiteral("O banco já tem dados (%1); use --force para substituí-los. Nada foi alterado.")
                        .arg(full.join(QStringLiteral(", "))));
    // Keeping the password works only where there is one. objects is tested first, because a query
    // on vorna.papel would fail in a database that has no such table.
    if (demo.rolePassword.isEmpty()
        && (!objects
            || !server.value(QStringLiteral("SELECT 1 FROM vorna.papel WHERE nome = 'VORNA_USER' AND senha_hash LIKE "
                                            "'SCRAM-SHA-256$%'"))
                    .isValid()))
        throw Error(QStringLiteral("A função VORNA_USER ainda não tem senha neste servidor: informe-a "
                                   "(--role-password-stdin ou R08_ROLE_PASSWORD); nada foi alterado."));
    // Only the demo login may be created here. It gets kDemoPassword on each run, even when it
    // already exists; any other login has to be there already and gains just the membership.
    const bool demoLogin = grantee == kDemoUser;
    if (!grantee.isEmpty()) {
        if (loginExists(server, grantee))
            refuseRiskyLogin(server, grantee);
        else if (!demoLogin)
            throw Error(QStringLiteral("O login %1 não existe: crie-o com r08 init-db, ou peça o login de "
                                       "demonstração com --user %2; nada foi alterado.")
                            .arg(grantee, kDemoUser));
    }

    QStringList changes;
    const RawConnection source(sqliteFile);
    server.begin();
    const OnFailure rollback([&server] { server.rollback(); });
    applyObjects(server);
    changes << (objects ? QStringLiteral("Objetos do módulo conferidos") : QStringLiteral("Objetos do módulo criados"));
    if (!demo.rolePassword.isEmpty()) {
        setRoleVerifier(server, demo.rolePassword, demo.roleHashIterations);
        changes << QStringLiteral("Senha da função VORNA_USER: a informada");
    } else {
        changes << QStringLiteral("Senha da função VORNA_USER: mantida");
    }
    if (demoLogin)
        changes << provideLogin(server, grantee, kDemoPassword)
                       + QStringLiteral(" (senha pública da demonstração: %1)").arg(kDemoPassword);
    else if (!grantee.isEmpty())
        server.run(QStringLiteral("GRANT vorna_user TO %1").arg(quotedName(grantee)));
    const int rows = copyRows(source, server, demo.replace, grantee);
    changes << QStringLiteral("Linhas copiadas: %1%2").arg(rows).arg(demo.replace ? QStringLiteral(" (as anteriores foram apagadas)") : QString());
    changes << (grantee.isEmpty()
                    ? QStringLiteral("Nenhum login recebeu as empresas da demonstração (use --user)")
                    : QStringLiteral("Empresas da demonstração liberadas para o login %1").arg(grantee));
    // The demo login may have been made a moment ago. A risk found now throws, and the rollback
    // takes back everything, the deleted rows included.
    if (!grantee.isEmpty())
        refuseRiskyLogin(server, grantee);
    server.commit();
    server.run(QStringLiteral("ANALYZE"));
    // These lines reach the caller only after the commit; a failure before it leaves by exception,
    // and the list is lost with it.
    return changes;
}

} // namespace r08::platform::server
