/*
 * Builds the tables of an embedded SQLite database and writes the rows that logins depend on.
 * createSchema runs the fixed DDL, reads back the catalogue it has just filled to generate
 * triggers for the date columns, then stamps the two header markers, all inside one savepoint.
 * addUser, allowCompany and setRolePassword each send one parameterised insert through
 * runPrepared, and need the tables createSchema makes. A failing statement there or in execute
 * surfaces as an Error carrying SQLite's own message.
 */
#include "platform/server/Schema.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/server/PasswordHash.h"

#include <QStringList>

#include <sqlite3.h>

#include <functional>

namespace r08::platform::server {

namespace {

// Columns beyond the keys are nullable: test fixtures fill only what they need.
// Dates are text 'YYYY-MM-DD HH:MM:SS' under the declared type DATE.
const char* const kSchema = R"SQL(
CREATE TABLE EMPRESA (
    CODIGO_EMPRESA INTEGER PRIMARY KEY,
    RAZAO_SOCIAL TEXT,
    SIF TEXT,
    CIDADE TEXT,
    UF TEXT,
    LOGOTIPO BLOB
);
CREATE TABLE PARAMETROS (
    CODIGO_EMPRESA INTEGER PRIMARY KEY,
    DATA_EMISSAO_RELATORIO INTEGER,
    UTILIZA_DESCLASSIFICACAO_BANDA INTEGER
);
CREATE TABLE LINHA_PRODUCAO (
    ID_LINHA_PRODUCAO INTEGER PRIMARY KEY,
    CODIGO_EMPRESA INTEGER,
    DESCRICAO TEXT,
    ATIVA INTEGER,
    TIPO_PROCESSO TEXT,
    SIF TEXT,
    LOCAL_PRODUCAO TEXT
);
CREATE TABLE PECUARISTA (
    ID_PECUARISTA INTEGER PRIMARY KEY,
    NOME TEXT
);
CREATE TABLE PROPRIEDADE_RURAL (
    ID_PROPRIEDADE_RURAL INTEGER PRIMARY KEY,
    NOME TEXT,
    ID_PECUARISTA INTEGER
);
CREATE TABLE ORDEM_COMPRA_GADO (
    ID_ORDEM_COMPRA_GADO INTEGER PRIMARY KEY,
    CODIGO_EMPRESA INTEGER,
    ID_LINHA_PRODUCAO INTEGER,
    ID_PECUARISTA INTEGER,
    ID_PROPRIEDADE_RURAL INTEGER
);
CREATE TABLE DESTINO_ABATE (
    ID_DESTINO_ABATE INTEGER PRIMARY KEY,
    SIGLA TEXT,
    DESCRICAO TEXT,
    TIPO_DESTINO TEXT,
    PRIORIDADE INTEGER,
    LIMITE_PH NUMERIC,
    ATIVO INTEGER
);
CREATE TABLE LOTE_ABATE (
    ID_LOTE_ABATE INTEGER PRIMARY KEY,
    ID_ORDEM_COMPRA_GADO INTEGER,
    SEQUENCIA INTEGER,
    DATA DATE,
    ID_DESTINO_ABATE INTEGER
);
CREATE TABLE DIA (
    ID_DIA INTEGER PRIMARY KEY,
    NUMERO_DIA TEXT,
    DESCLASSIFICADO INTEGER
);
CREATE TABLE TIPIFICACAO_GADO (
    ID_TIPIFICACAO_GADO INTEGER PRIMARY KEY,
    DESCRICAO TEXT,
    GRAXARIA INTEGER,
    MOTIVO_DESCLASSIFICACAO TEXT
);
CREATE TABLE MOTIVO_DESCLASSIFICACAO (
    ID_MOTIVO_DESCLASSIFICACAO INTEGER PRIMARY KEY,
    CODIGO INTEGER,
    SIGLA TEXT,
    DESCRICAO TEXT
);
CREATE TABLE ALMOXARIFADO (
    CODIGO_ALMOXARIFADO INTEGER PRIMARY KEY,
    CODIGO_EMPRESA INTEGER,
    DESCRICAO TEXT
);
CREATE TABLE CAMARA (
    ID_CAMARA INTEGER PRIMARY KEY,
    CODIGO_CAMARA INTEGER,
    NUMERO_CAMARA INTEGER,
    DESCRICAO TEXT,
    ATIVO INTEGER,
    TIPO_CAMARA TEXT
);
CREATE TABLE ENDERECO_ALMOXARIFADO (
    ID_ENDERECO_ALMOXARIFADO INTEGER PRIMARY KEY,
    ID_CAMARA INTEGER,
    CODIGO_ALMOXARIFADO INTEGER,
    DESCRICAO TEXT
);
CREATE TABLE HISTORICO_ABERTURA_CAMARA (
    ID_HISTORICO_ABERTURA_CAMARA INTEGER PRIMARY KEY,
    ID_CAMARA INTEGER,
    DATA_ABATE DATE,
    DATA_ABERTURA_CAMARA DATE,
    DATA_FECHAMENTO_CAMARA DATE,
    MATURACAO INTEGER
);
CREATE TABLE REGISTRO_ABATE (
    ID_REGISTRO_ABATE INTEGER PRIMARY KEY,
    CODIGO_EMPRESA INTEGER,
    ID_LOTE_ABATE INTEGER,
    DATA_ABATE DATE,
    SEQUENCIA_ABATE INTEGER,
    ID_DIA INTEGER,
    NUMERO_BRINCO TEXT,
    RESULTADO_CLASSIFICACAO TEXT,
    MOTIVO_DESCLASSIFICACAO TEXT,
    ID_TIPIFICACAO INTEGER,
    ID_TIPIFICACAO_B INTEGER,
    ID_ENDERECO_ALMOXARIFADO INTEGER,
    ID_ENDERECO_ALMOXARIFADO_B INTEGER,
    PROCEDENCIA_CAMARA INTEGER,
    PROCEDENCIA_CAMARA_B INTEGER,
    PROCEDENCIA_CLASSFINAL INTEGER,
    PROCEDENCIA_CLASSFINAL_B INTEGER
);
CREATE TABLE REGISTRO_ABATE_DESTINO (
    ID_REGISTRO_ABATE INTEGER NOT NULL,
    BANDA TEXT NOT NULL,
    ID_DESTINO_ABATE INTEGER NOT NULL,
    PRIMARY KEY (ID_REGISTRO_ABATE, BANDA, ID_DESTINO_ABATE)
);
CREATE TABLE PONTO_CONTROLE (
    PONTO_CONTROLE TEXT PRIMARY KEY,
    ORDEM INTEGER,
    DESCRICAO TEXT
);
CREATE TABLE HISTORICO_ANOMALIA (
    ID_HISTORICO_ANOMALIA INTEGER PRIMARY KEY,
    ID_REGISTRO_ABATE INTEGER,
    BANDA TEXT,
    PONTO_CONTROLE TEXT,
    RESULTADO_CLASSIFICACAO TEXT,
    ID_MOTIVO_DESCLASSIFICACAO INTEGER,
    DATA_OCORRENCIA DATE
);
CREATE TABLE USUARIO (
    USUARIO TEXT PRIMARY KEY,
    SENHA_HASH TEXT NOT NULL
);
CREATE TABLE USUARIO_EMPRESA (
    USUARIO TEXT NOT NULL,
    CODIGO_EMPRESA INTEGER NOT NULL,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);
CREATE TABLE PAPEL (
    NOME TEXT PRIMARY KEY,
    SENHA_HASH TEXT NOT NULL
);

CREATE VIEW V_DESCRICAO_PONTO_CONTROLE AS
    SELECT PONTO_CONTROLE, ORDEM, DESCRICAO FROM PONTO_CONTROLE;

CREATE INDEX IX_REGISTRO_ABATE_DATA ON REGISTRO_ABATE (DATA_ABATE);
CREATE INDEX IX_REGISTRO_ABATE_LOTE ON REGISTRO_ABATE (ID_LOTE_ABATE);
CREATE INDEX IX_REGISTRO_ABATE_ENDERECO ON REGISTRO_ABATE (ID_ENDERECO_ALMOXARIFADO);
CREATE INDEX IX_REGISTRO_ABATE_ENDERECO_B ON REGISTRO_ABATE (ID_ENDERECO_ALMOXARIFADO_B);
CREATE INDEX IX_HISTORICO_ANOMALIA_REGISTRO ON HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, BANDA, PONTO_CONTROLE);
CREATE INDEX IX_ENDERECO_ALMOXARIFADO_CAMARA ON ENDERECO_ALMOXARIFADO (ID_CAMARA);
CREATE INDEX IX_HISTORICO_ABERTURA_CAMARA ON HISTORICO_ABERTURA_CAMARA (ID_CAMARA, DATA_ABATE);
CREATE INDEX IX_LOTE_ABATE_ORDEM ON LOTE_ABATE (ID_ORDEM_COMPRA_GADO);
CREATE INDEX IX_LOTE_ABATE_DATA ON LOTE_ABATE (DATA);
CREATE INDEX IX_ORDEM_COMPRA_GADO_LINHA ON ORDEM_COMPRA_GADO (ID_LINHA_PRODUCAO);
CREATE INDEX IX_CAMARA_CODIGO ON CAMARA (CODIGO_CAMARA);
CREATE INDEX IX_DESTINO_ABATE_SIGLA ON DESTINO_ABATE (SIGLA);
CREATE INDEX IX_MOTIVO_DESCLASSIFICACAO_SIGLA ON MOTIVO_DESCLASSIFICACAO (SIGLA);
CREATE INDEX IX_MOTIVO_DESCLASSIFICACAO_CODIGO ON MOTIVO_DESCLASSIFICACAO (CODIGO);
)SQL";

// Parameter indexes start at 1, as SQLite counts them.
void bindText(sqlite3_stmt* stmt, int index, const QString& value)
{
    // The length passed on is in bytes, not characters: "CÂMARA" has 6 characters but 7 bytes in
    // UTF-8. SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because
    // this array is gone before runPrepared steps the statement.
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Runs one statement that returns no rows, letting `bind` fill its parameters between the prepare
// and the step. A statement that did return a row would end as SQLITE_ROW, not SQLITE_DONE, and so
// would throw as well.
void runPrepared(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& bind)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    bind(stmt);
    const int rc = sqlite3_step(stmt);
    // Copied before the statement is finalized: the text belongs to the connection, and a later
    // SQLite call may overwrite it.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw Error(message);
}

} // namespace

// sqlite3_exec runs the statements in order and stops at the first that fails. Those before it
// stay in effect unless a transaction or savepoint around the call is rolled back, as createSchema
// arranges.
void execute(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite may leave `message` null, for example when it has no memory for it, so the
        // connection's last message stands in. The text is copied into a QString before the
        // buffer, which the caller owns, is freed; freeing null does nothing.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw Error(text);
    }
}

namespace {

// Every DATE column of the plain tables, as "TABLE.COLUMN".
QStringList dateColumns(sqlite3* db)
{
    QStringList columns;
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT m.name, p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p"
                      " WHERE m.type = 'table' AND upper(p.type) = 'DATE' ORDER BY m.name, p.cid";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + QLatin1Char('.')
                + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    return columns;
}

// Returns the text of two triggers for one column, one for inserts and one for updates that set
// that column. They find the row by rowid, so the table must not be declared WITHOUT ROWID.
QString canonicalDateTriggers(const QString& table, const QString& column)
{
    // The queries compare dates as the stored text, so a date written as
    // '2026-03-02' or '2026-03-02T00:00:00' would match nothing: every writer
    // (this module's or another program's) gets its date text brought to the
    // one stored form. Only text that names a real date and time changes; a
    // time zone offset or an impossible day (which datetime() would shift)
    // is left alone.
    const QString value = QStringLiteral("NEW.") + column;
    // '2026-03-02' passes each test and becomes '2026-03-02 00:00:00'. '2026-02-30' fails because
    // date() turns it into '2026-03-02', which differs from its first ten characters.
    // '2026-03-02T00:00:00-03:00' fails on the sign after the tenth character. The last test also
    // ends the chain: the UPDATE made by the insert trigger sets the same column, but by then the
    // value equals its datetime() form, so the update trigger does not act.
    const QString when =
        QStringLiteral("typeof(%1) = 'text' AND %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
                       " AND substr(%1, 11) NOT GLOB '*[+-]*' AND date(%1) = substr(%1, 1, 10)"
                       " AND datetime(%1) IS NOT NULL AND datetime(%1) <> %1")
            .arg(value);
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 = datetime(%3) WHERE rowid = NEW.rowid;").arg(table, column, value);
    // One arg() call fills the four places in a single pass, so the inserted SQL is not itself
    // searched for place markers.
    return QStringLiteral("CREATE TRIGGER TR_%1_%2_INS AFTER INSERT ON %1 WHEN %3 BEGIN %4 END;\n"
                          "CREATE TRIGGER TR_%1_%2_UPD AFTER UPDATE OF %2 ON %1 WHEN %3 BEGIN %4 END;\n")
        .arg(table, column, when, update);
}

void addDateTriggers(sqlite3* db)
{
    // The triggers are gathered into one script and run after dateColumns has finalized its query
    // on the catalogue, since creating them changes that catalogue. The split relies on table and
    // column names having no dot of their own.
    QString sql;
    for (const QString& qualified : dateColumns(db)) {
        const QStringList parts = qualified.split(QLatin1Char('.'));
        sql += canonicalDateTriggers(parts.at(0), parts.at(1));
    }
    execute(db, sql);
}

} // namespace

void createSchema(sqlite3* db)
{
    // A savepoint works whether or not the caller has a transaction open. Outside one it starts a
    // transaction, and the final RELEASE commits it; inside one, the outcome still rests with the
    // caller.
    execute(db, QStringLiteral("SAVEPOINT create_schema"));
    // ROLLBACK TO undoes the work but leaves the savepoint open, so the RELEASE after it is needed
    // to close it. Plain sqlite3_exec only returns a code here, where execute() could throw.
    const OnFailure rollback(
        [db] { sqlite3_exec(db, "ROLLBACK TO create_schema; RELEASE create_schema", nullptr, nullptr, nullptr); });
    execute(db, QString::fromUtf8(kSchema));
    // Has to follow the tables, because the trigger list is read from the catalogue they have just
    // entered.
    addDateTriggers(db);
    execute(db, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                    .arg(kApplicationId)
                    .arg(kSchemaVersion));
    execute(db, QStringLiteral("RELEASE create_schema"));
}

// The name is trimmed and upper-cased, so " Operador " and "OPERADOR" are one login, and a second
// call replaces the stored hash. The companies allowed to the user stay, as no foreign key links
// the two tables.
void addUser(sqlite3* db, const QString& user, const QString& password, int hashIterations)
{
    const QString hash = hashPassword(password, hashIterations);
    runPrepared(db, "INSERT OR REPLACE INTO USUARIO (USUARIO, SENHA_HASH) VALUES (?, ?)", [&](sqlite3_stmt* s) {
        bindText(s, 1, user.trimmed().toUpper());
        bindText(s, 2, hash);
    });
}

// A pair already present is skipped and still counts as success, so repeating the call is
// harmless. With no foreign key on the table, the user may be added before or after. The name must
// be folded as in addUser, or the two rows would not match.
void allowCompany(sqlite3* db, const QString& user, qint64 companyCode)
{
    runPrepared(db, "INSERT OR IGNORE INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, ?)",
                [&](sqlite3_stmt* s) {
                    bindText(s, 1, user.trimmed().toUpper());
                    sqlite3_bind_int64(s, 2, companyCode);
                });
}

void setRolePassword(sqlite3* db, const QString& role, const QString& password, int hashIterations)
{
    // The hash is computed before the insert is prepared. The role name is folded like a user's:
    // "vorna_user" is stored as VORNA_USER, the spelling of kModuleRole.
    const QString hash = hashPassword(password, hashIterations);
    runPrepared(db, "INSERT OR REPLACE INTO PAPEL (NOME, SENHA_HASH) VALUES (?, ?)", [&](sqlite3_stmt* s) {
        bindText(s, 1, role.trimmed().toUpper());
        bindText(s, 2, hash);
    });
}

} // namespace r08::platform::server
