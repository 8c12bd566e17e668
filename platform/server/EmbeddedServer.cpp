#include "platform/server/EmbeddedServer.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/server/PasswordHash.h"
#include "platform/server/Routines_p.h"
#include "platform/server/Schema.h"

#include <sqlite3.h>

#include <atomic>

namespace r08::platform::server {

namespace {

// Shared by the connections of the whole process; atomic, so one thread may set it while others
// read the clock.
std::atomic<qint64> g_clockSkew{0};

// An in-memory or temporary database has no file name, or an empty one, hence the placeholder for
// the messages.
QString fileName(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    return name && *name ? QString::fromUtf8(name) : QStringLiteral("(memória)");
}

// Reads one integer pragma; a file that is not SQLite fails here.
int pragmaValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    int value = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    // Finalized ahead of both throws, so an error leaves no statement open; rc already holds the
    // code to report.
    sqlite3_finalize(stmt);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        throw Error(QStringLiteral("O arquivo \"%1\" não é um banco de dados.").arg(fileName(db)));
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("Não foi possível ler o banco de dados \"%1\": %2")
                        .arg(fileName(db), QString::fromUtf8(sqlite3_errstr(rc))));
    return value;
}

// Accepts versions 1 to kSchemaVersion and upgrades nothing. user_version is 0 until something
// sets it, so an empty new file fails the first test.
void checkModuleDatabase(sqlite3* db)
{
    const int applicationId = pragmaValue(db, "PRAGMA main.application_id");
    const int version = pragmaValue(db, "PRAGMA main.user_version");
    if (applicationId != kApplicationId || version < 1)
        throw Error(QStringLiteral("O arquivo \"%1\" não é um banco de dados do módulo R08.").arg(fileName(db)));
    if (version > kSchemaVersion)
        throw Error(QStringLiteral("O banco de dados \"%1\" tem a versão %2, mais nova que a suportada (%3).")
                        .arg(fileName(db))
                        .arg(version)
                        .arg(kSchemaVersion));
}

// Gives an empty string for an unknown key as well as for a NULL hash, and callers must take that
// as a refusal. Database errors throw instead.
QString storedHash(sqlite3* db, const char* sql, const QString& key)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray utf8 = key.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QString hash;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        hash = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // Copied before the finalize, because later calls on the connection may replace its message.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw Error(message);
    return hash;
}

const char* const kConnectionObjects = R"SQL(
CREATE TEMP TABLE IF NOT EXISTS CLAUSULA_IN (CHAVE INTEGER, NUMERO NUMERIC, DATA DATE, CARACTER TEXT);
CREATE INDEX IF NOT EXISTS temp.IX_CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE);
CREATE TEMP TABLE IF NOT EXISTS DUAL (DUMMY TEXT);
INSERT INTO temp.DUAL (DUMMY) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM temp.DUAL);
PRAGMA case_sensitive_like = ON;
)SQL";

} // namespace

void attach(sqlite3* db, const QString& userName, const QString& password)
{
    if (!db)
        throw Error(QStringLiteral("Conexão com o banco de dados não aberta."));
    checkModuleDatabase(db);

    // Oracle folds unquoted user names to upper case; passwords stay case-sensitive.
    const QString user = userName.trimmed().toUpper();
    const QString hash = storedHash(db, "SELECT SENHA_HASH FROM main.USUARIO WHERE USUARIO = ?", user);
    if (user.isEmpty() || hash.isEmpty() || !verifyPassword(password, hash))
        throw Error(QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado"));

    auto state = std::make_shared<detail::ConnectionState>();
    state->user = user;
    // Before the functions: they keep an earlier state of this connection
    // alive until they are replaced, so the callback never sees a freed one.
    detail::watchStatements(db, state.get());
    // The hooks hold a raw pointer, which does not keep the state alive, so they must not outlast
    // an attach that throws.
    const OnFailure unwatch([db] {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db, nullptr, nullptr);
    });
    detail::registerOracleFunctions(db, state);
    detail::registerModuleRoutines(db, state);
    execute(db, QString::fromUtf8(kConnectionObjects));
    // Last: until the role step, the connection reads none of the tables.
    detail::guardReads(db, state.get());
}

namespace detail {

// An unknown role and a wrong password both give false; a failed query throws, so setRole has to
// catch.
bool checkRolePassword(sqlite3* db, const QString& role, const QString& password)
{
    const QString hash = storedHash(db, "SELECT SENHA_HASH FROM main.PAPEL WHERE NOME = ?", role.trimmed().toUpper());
    return !hash.isEmpty() && verifyPassword(password, hash);
}

} // namespace detail

QStringList schemaNames()
{
    return {QStringLiteral("VORNA"), QStringLiteral("VORNA_PEC"), QStringLiteral("VORNA_PCP"),
            QStringLiteral("VORNA_MAT"), QStringLiteral("VORNA_FIS")};
}

void setClockSkewSeconds(qint64 seconds)
{
    g_clockSkew = seconds;
}

qint64 clockSkewSeconds()
{
    return g_clockSkew;
}

// Cuts the milliseconds off and does not round: 10:15:30.750 becomes 10:15:30.
QDateTime serverNow()
{
    const QDateTime now = QDateTime::currentDateTime().addSecs(g_clockSkew);
    return now.addMSecs(-now.time().msec());
}

} // namespace r08::platform::server
