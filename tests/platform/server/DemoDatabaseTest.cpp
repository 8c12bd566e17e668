/*
 * Checks the demo database generator from two sides: the same seed gives the same content, and the
 * content holds the cases that the report has to deal with. The first test reads the files over a
 * raw connection and compares digests. The second logs in with the demo user, enables the role and
 * counts rows, because the tables can't be read before that. Both build small databases in
 * temporary directories that go away with the test.
 */
#include "tests/platform/server/ServerTestSupport.h"

#include "platform/server/Database.h"
#include "platform/server/DemoDatabase.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>

using namespace r08::platform::server;
using r08::testing::Session;

namespace {

// Three days of 60 animals and two hash iterations keep each database quick to build. The seed is
// the one setting that differs between calls, so a difference in content comes from it.
DemoOptions smallDemo(quint32 seed)
{
    DemoOptions options;
    options.seed = seed;
    options.days = 3;
    options.animalsPerDay = 60;
    options.hashIterations = 2;
    return options;
}

// Digest of every row of every table, in key order; password hashes are
// salted and left out.
QByteArray contentDigest(const QString& path)
{
    RawConnection connection(path);
    sqlite3* db = connection.handle();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList tables;
    sqlite3_stmt* stmt = nullptr;
    // Sorting by name makes the digest independent of the order in which the tables were created.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const QString& table : tables) {
        const QString columns = table == QLatin1String("USUARIO") ? QStringLiteral("USUARIO")
            : table == QLatin1String("PAPEL")                       ? QStringLiteral("NOME")
                                                                    : QStringLiteral("*");
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY 1, 2, 3").arg(columns, table);
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        // The table's name goes into the digest too, so the same rows under another table give
        // another result.
        hash.addData(table.toUtf8());
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // SQLite converts a number to its text form here, and the length must be asked for
                // after that conversion. A NULL gives a null pointer with length 0, so it adds
                // nothing but the separator.
                const void* data = sqlite3_column_blob(stmt, c);
                hash.addData(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, c)));
                // The separator keeps neighbouring values apart: "1" and "23" add "1|23|", while
                // "12" and "3" add "12|3|".
                hash.addData("|");
            }
        sqlite3_finalize(stmt);
    }
    return hash.result();
}

} // namespace

TEST(DemoDatabase, SameSeedSameContent)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.db"));
    const QString b = dir.filePath(QStringLiteral("b.db"));
    const QString c = dir.filePath(QStringLiteral("c.db"));
    const DemoSummary first = createDemoDatabase(a, smallDemo(7));
    const DemoSummary second = createDemoDatabase(b, smallDemo(7));
    // The third file differs in its seed alone. Without it, a generator that ignored the seed
    // would pass the comparison of the first two.
    createDemoDatabase(c, smallDemo(8));
    EXPECT_EQ(contentDigest(a), contentDigest(b));
    EXPECT_NE(contentDigest(a), contentDigest(c));
    EXPECT_EQ(first.busiestDay, second.busiestDay);
    EXPECT_EQ(first.records, second.records);
    EXPECT_THROW(createDemoDatabase(a, smallDemo(7)), r08::Error) << "an existing file is kept";
}

TEST(DemoDatabase, ExercisesTheReport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    const DemoSummary summary = createDemoDatabase(path, smallDemo(1));
    Session session(path, kDemoUser, kDemoPassword);
    // This session was opened without the role's password, so the role is enabled by hand before
    // the first table is read.
    EXPECT_EQ(session.value(QStringLiteral("SELECT SET_ROLE('VORNA_USER', '%1')").arg(kDemoRolePassword)).toInt(), 1);

    const auto count = [&](const char* sql) { return session.value(QString::fromUtf8(sql)).toInt(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM REGISTRO_ABATE"), summary.records);
    // Slaughter dates are stored as text with a time of midnight, so the ISO date needs the "
    // 00:00:00" to compare equal.
    EXPECT_EQ(count("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE DATA_ABATE = '"
                    + summary.busiestDay.toString(Qt::ISODate).toUtf8() + " 00:00:00'"),
              summary.busiestDayRecords);
    // The count above fits whichever day the summary names; this one shows that no other day has
    // more records.
    EXPECT_EQ(count("SELECT MAX(n) FROM (SELECT COUNT(*) n FROM REGISTRO_ABATE GROUP BY DATA_ABATE)"),
              summary.busiestDayRecords);

    // One row has the setting on and one has it off, so the demo data can show the report both
    // ways.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PARAMETROS WHERE UTILIZA_DESCLASSIFICACAO_BANDA = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PARAMETROS WHERE UTILIZA_DESCLASSIFICACAO_BANDA = 0"), 1);
    // Adding the two answers lets one check cover both companies.
    EXPECT_EQ(count("SELECT VORNA_PERMISSAO_EMPRESA(1) + VORNA_PERMISSAO_EMPRESA(2)"), 2);
    EXPECT_GE(count("SELECT COUNT(*) FROM CAMARA"), 12);
    EXPECT_GE(count("SELECT COUNT(*) FROM CAMARA WHERE ATIVO = 0"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM CAMARA WHERE TIPO_CAMARA <> 'C'"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM TIPIFICACAO_GADO WHERE GRAXARIA = 1"), 1);
    // It is not enough that such a type exists, as checked just above: at least one slaughtered
    // animal must carry it.
    EXPECT_GE(count("SELECT COUNT(*) FROM REGISTRO_ABATE R JOIN TIPIFICACAO_GADO T"
                    " ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO WHERE T.GRAXARIA = 1"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM HISTORICO_ANOMALIA H JOIN V_DESCRICAO_PONTO_CONTROLE V"
                    " ON V.PONTO_CONTROLE = H.PONTO_CONTROLE WHERE V.ORDEM < 7 AND H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE')"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM HISTORICO_ANOMALIA WHERE PONTO_CONTROLE = 'CAM'"), 1);
    // A row without a closing date stands for an opening that has not ended.
    EXPECT_GE(count("SELECT COUNT(*) FROM HISTORICO_ABERTURA_CAMARA WHERE DATA_FECHAMENTO_CAMARA IS NULL"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM HISTORICO_ABERTURA_CAMARA WHERE MATURACAO = 1"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE ID_DIA IS NULL"), 1);
    EXPECT_GT(count("SELECT VORNA_PEC_PKG_ORDEM_COMPRA_GADO_TOTAL_ABATIDO_RASTREADO(1, '"
                    + summary.busiestDay.toString(Qt::ISODate).toUtf8() + "')"), 0);
    EXPECT_FALSE(session.text(QStringLiteral("SELECT VORNA_PEC_PKG_LOTE_ABATE_NOME_PECUARISTA_LOTE(1)")).isEmpty());

    for (int company : {1, 2}) {
        // The logo is binary, so it is read with a statement of its own rather than through the
        // text helpers. The bytes are copied into the QByteArray before sqlite3_finalize, because
        // the column's pointer is no longer valid after it. If the company has no row, the array
        // stays empty and the checks below fail.
        const QVariant logo = [&] {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(session.handle(), "SELECT LOGOTIPO FROM EMPRESA WHERE CODIGO_EMPRESA = ?", -1, &stmt, nullptr);
            sqlite3_bind_int(stmt, 1, company);
            QByteArray bytes;
            if (sqlite3_step(stmt) == SQLITE_ROW)
                bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
            sqlite3_finalize(stmt);
            return QVariant(bytes);
        }();
        // BMP files begin with the letters "BM". Decoding the image as well shows that more than
        // the first two bytes are right.
        EXPECT_TRUE(logo.toByteArray().startsWith("BM"));
        EXPECT_FALSE(QImage::fromData(logo.toByteArray(), "BMP").isNull());
    }
}
