/*
 * Prepares a PostgreSQL database for the module and fills it from an SQLite file. initPostgres
 * runs the server objects script one statement at a time, sets the role password, then creates or
 * updates the login with a verifier from scramVerifier. copyToPostgres needs the tables to exist,
 * so it comes after that; it turns SQLite rows into batched INSERT texts inside one transaction.
 * Both work through an AdminConnection that lives as long as the call and turns a failed statement
 * into an Error.
 */
#include "tools/PostgresDatabase.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/PostgresUrl.h"
#include "platform/server/Database.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <openssl/evp.h>
#include <sqlite3.h>

namespace r08::tools {

namespace {

// The included text is pasted in as the initializer, so it has to consist of string literals.
const char* const kServerObjects =
#include "tools/PostgresServerObjects.inc"
    ;

// The module's tables in an order that needs nothing before it.
const char* const kTables[] = {
    "EMPRESA", "PARAMETROS", "LINHA_PRODUCAO", "ALMOXARIFADO", "CAMARA", "ENDERECO_ALMOXARIFADO", "PECUARISTA",
    "PROPRIEDADE_RURAL", "ORDEM_COMPRA_GADO", "DESTINO_ABATE", "LOTE_ABATE", "DIA", "TIPIFICACAO_GADO",
    "MOTIVO_DESCLASSIFICACAO", "HISTORICO_ABERTURA_CAMARA", "REGISTRO_ABATE", "REGISTRO_ABATE_DESTINO",
    "PONTO_CONTROLE", "HISTORICO_ANOMALIA", "USUARIO_EMPRESA",
};

// Gives each connection a name of its own: Qt replaces an existing connection when a name is added
// again.
QAtomicInteger<int> adminConnections;

// An administrator's connection to the database of the SERVER NAME, closed
// and removed with the object.
class AdminConnection {
public:
    AdminConnection(const QString& serverName, const PostgresAdmin& admin)
        : m_name(QStringLiteral("r08.tools.postgres.%1").arg(++adminConnections))
    {
        const platform::data::PostgresUrl url = platform::data::PostgresUrl::parse(serverName);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw Error(QStringLiteral("Driver do PostgreSQL (QPSQL, pacote libqt6sql6-psql) não está instalado."));
        QString failure;
        {
            // The handle lives in an inner block because removeDatabase, reached through close()
            // below, expects no QSqlDatabase copy of the connection to be left.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            db.setHostName(url.host);
            db.setPort(url.port);
            db.setDatabaseName(url.database);
            db.setUserName(admin.user);
            db.setPassword(admin.password);
            db.setConnectOptions(url.driverOptions(10));
            if (!db.open())
                failure = db.lastError().databaseText().trimmed();
        }
        if (!failure.isEmpty()) {
            // A constructor that throws gets no destructor call, so the registered connection is
            // removed by hand.
            close();
            throw Error(QStringLiteral("Não foi possível conectar a %1 como %2: %3").arg(url.display(), admin.user, failure));
        }
    }
    ~AdminConnection() { close(); }
    AdminConnection(const AdminConnection&) = delete;
    AdminConnection& operator=(const AdminConnection&) = delete;

    // The false keeps Qt from opening a closed connection again as a side effect of asking for the
    // handle.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs SQL text (several statements allowed when nothing is bound).
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(db());
        bool ok = false;
        // PostgreSQL prepares a single statement at a time, so only the path without values can
        // take several. Bound values fill the "?" marks from position 0 on.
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
        // The field takes its type from the value, which decides the form the driver writes: a
        // QString becomes quoted text, a QByteArray an escaped byte string.
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        return db().driver()->formatValue(field);
    }

private:
    void close()
    {
        if (QSqlDatabase::contains(m_name)) {
            // This temporary handle is gone at the end of the statement, before removeDatabase
            // runs. Callers must likewise drop their own handles and queries before the
            // AdminConnection ends.
            QSqlDatabase::database(m_name, false).close();
            QSqlDatabase::removeDatabase(m_name);
        }
    }

    QString m_name;
};

// Doubles inner quotes, so a"b becomes "a""b". The parameter is a copy because replace() changes
// it in place.
QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Takes the key first, as the SCRAM formulas do; Qt's function wants the message first.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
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
        // Blank and comment lines are dropped only outside a "$$" body; inside one they are part
        // of the function's text and stay.
        if (!inBody && (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        current += line + QLatin1Char('\n');
        // An odd count opens or closes a body. "AS $$" flips the state, while "AS $$ SELECT 1 $$;"
        // has two marks, leaves it alone and can end the statement on that same line.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        // The semicolon must be the last thing on the line: with a comment after it, the statement
        // would run on into the next one.
        if (!inBody && line.trimmed().endsWith(QLatin1Char(';'))) {
            statements << current;
            current.clear();
        }
    }
    // A last statement without a semicolon is still returned.
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

QString scramVerifier(const QString& password)
{
    // The count is written into the verifier, where the server reads it back, so logins made with
    // another count keep working.
    constexpr int kIterations = 4096;
    QByteArray salt(16, Qt::Uninitialized);
    // A fresh salt per call makes two verifiers of the same password differ.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray secret = password.toUtf8();
    QByteArray salted(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), kIterations, EVP_sha256(), int(salted.size()),
                          reinterpret_cast<unsigned char*>(salted.data()))
        != 1)
        throw Error(QStringLiteral("Não foi possível calcular o resumo da senha."));
    // The verifier holds a hash of the client key, not the key itself; the server key goes in as
    // it is.
    const QByteArray storedKey =
        QCryptographicHash::hash(hmacSha256(salted, QByteArrayLiteral("Client Key")), QCryptographicHash::Sha256);
    const QByteArray serverKey = hmacSha256(salted, QByteArrayLiteral("Server Key"));
    // The form is SCRAM-SHA-256$4096:salt$storedKey:serverKey. In Base64 the 16-byte salt takes 24
    // characters and each 32-byte key 44. PostgreSQL recognises this form and stores it instead of
    // hashing it as a plain password.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

void initPostgres(const QString& serverName, const PostgresAdmin& admin, const PostgresLogin& login)
{
    // " ana_1 " becomes "ANA_1". The login's name and password are checked before connecting, so a
    // bad one changes nothing on the server.
    const QString user = login.user.trimmed().toUpper();
    if (user.isEmpty())
        throw Error(QStringLiteral("Informe o usuário do módulo (--user)."));
    if (login.password.isEmpty())
        throw Error(QStringLiteral("Informe a senha do usuário do módulo."));
    // Quoted into statements (CREATE ROLE takes no parameter): plain names only.
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_]{0,62}$"));
    // One letter plus up to 62 characters makes 63, the longest name PostgreSQL keeps uncut by
    // default. "ANA_1" passes, "1ANA" and "ANA-1" do not.
    if (!plainName.match(user).hasMatch())
        throw Error(QStringLiteral("Usuário inválido: \"%1\" (letras, dígitos e _, começando por uma letra).").arg(user));
    const AdminConnection server(serverName, admin);
    // No transaction is opened here, so a failure later on does not undo the statements already
    // applied unless the script itself sees to that.
    for (const QString& statement : postgresServerObjectsStatements())
        server.run(statement);
    server.run(QStringLiteral("SELECT vorna.definir_senha_papel('VORNA_USER', ?)"), {login.rolePassword});

    QSqlQuery existing = server.run(
        QStringLiteral("SELECT rolsuper OR rolbypassrls FROM pg_catalog.pg_roles WHERE rolname = ?"), {user});
    // Quoting keeps the capitals: PostgreSQL would fold a bare ANA to ana, and the lookup above
    // would then miss the login on the next run.
    const QString name = quotedName(user);
    if (existing.next()) {
        // A login that reads past row level security would skip the role step.
        if (existing.value(0).toBool())
            throw Error(QStringLiteral("O login %1 é administrador do servidor (ou ignora a segurança por linha): use "
                                       "outro login para o módulo.")
                            .arg(user));
    } else {
        // Logins belong to the whole cluster: another database may be making it too.
        server.run(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object OR "
                                  "unique_violation THEN NULL; END $$")
                       .arg(name));
    }
    existing.finish();
    // Runs for new and existing logins alike: the role created above has no password yet, and an
    // existing one gets the new password and loses the listed attributes. ALTER ROLE takes no
    // bound parameter, hence the literal.
    server.run(QStringLiteral("ALTER ROLE %1 LOGIN NOSUPERUSER NOBYPASSRLS NOCREATEROLE NOCREATEDB PASSWORD %2")
                   .arg(name, server.literal(scramVerifier(login.password))));
    server.run(QStringLiteral("GRANT vorna_user TO %1").arg(name));
}

void copyToPostgres(const QString& sqliteFile, const QString& serverName, const PostgresAdmin& admin, bool replace)
{
    const platform::server::RawConnection source(sqliteFile);
    const AdminConnection target(serverName, admin);
    // Locals are destroyed in reverse order, so the rollback guard and this handle go before
    // target removes the connection.
    QSqlDatabase db = target.db();
    if (!db.transaction())
        throw Error(QStringLiteral("Erro no servidor PostgreSQL: %1").arg(db.lastError().databaseText()));
    const OnFailure rollback([&db] { db.rollback(); });
    for (const char* table : kTables) {
        const QString name = QStringLiteral("vorna.") + QString::fromLatin1(table).toLower();
        // The emptiness check shares the transaction with the copying, so finding data in a later
        // table also undoes the tables already filled.
        if (replace) {
            target.run(QStringLiteral("DELETE FROM %1").arg(name));
        } else if (QSqlQuery any = target.run(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name)); any.next()) {
            throw Error(QStringLiteral("A tabela %1 já tem dados no servidor; use --force para substituí-los.")
                            .arg(QString::fromLatin1(table)));
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(source.handle(), QStringLiteral("SELECT * FROM main.%1").arg(QLatin1String(table)).toUtf8(),
                               -1, &stmt, nullptr)
            != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(source.handle())));
        const ScopeExit finalize([stmt] { sqlite3_finalize(stmt); });
        const int columns = sqlite3_column_count(stmt);
        // Naming the columns lets the two databases order them differently; the names themselves
        // must match once in lower case.
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf8(sqlite3_column_name(stmt, c)).toLower();
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(name, names.join(QLatin1String(", ")));
        QString batch;
        int rows = 0;
        // With no rows pending nothing is sent, so an empty table, or one of exactly 1000 rows,
        // never yields an INSERT without values.
        auto flush = [&] {
            if (rows > 0)
                target.run(head + batch);
            batch.clear();
            rows = 0;
        };
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            batch += rows ? QStringLiteral(",(") : QStringLiteral("(");
            for (int c = 0; c < columns; ++c) {
                if (c)
                    batch += QLatin1Char(',');
                // SQLite types each value, not the column, so the form is chosen cell by cell.
                // Seventeen significant digits bring a double back unchanged.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL: batch += QLatin1String("NULL"); break;
                case SQLITE_INTEGER: batch += QString::number(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: batch += QString::number(sqlite3_column_double(stmt, c), 'g', 17); break;
                case SQLITE_BLOB:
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
            // Bounds the length of one statement: 2500 rows go out as 1000, 1000 and, after the
            // loop, 500.
            if (++rows == 1000)
                flush();
        }
        // The loop also stops on a read error. Throwing here keeps a half-read table from being
        // committed.
        if (rc != SQLITE_DONE)
            throw Error(QString::fromUtf8(sqlite3_errmsg(source.handle())));
        flush();
    }
    // From here the rows stay, even if the ANALYZE below fails and throws.
    if (!db.commit())
        throw Error(QStringLiteral("Erro no servidor PostgreSQL: %1").arg(db.lastError().databaseText()));
    // The planner needs to know the tables' sizes for the report's joins.
    target.run(QStringLiteral("ANALYZE"));
}

} // namespace r08::tools
