// The translation of the module's Oracle statements for the embedded server
// and for PostgreSQL.
#include "platform/Error.h"
#include "platform/data/Dialect.h"
#include "platform/data/PostgresDialect.h"
#include "platform/data/SqlLexer_p.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

using namespace r08::platform::data;

namespace {

// The ":name" placeholders of a text, in order: the parameters a query binds.
QStringList placeholders(const QString& sql)
{
    QStringList names;
    for (const detail::SqlToken& token : detail::tokenizeSql(sql))
        if (token.kind == detail::SqlToken::Placeholder)
            names << token.text(sql).toString().toUpper();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = r08::testing::textOf(data, size);
    static const SqliteDialect dialect(
        {QStringLiteral("VORNA"), QStringLiteral("VORNA_PEC"), QStringLiteral("VORNA_MAT"), QStringLiteral("VORNA_PCP"),
         QStringLiteral("VORNA_FIS")});
    QString translated;
    try {
        translated = dialect.translate(sql);
    } catch (const r08::Error&) {
        return 0; // refused loudly, as it must be (LISTAGG beyond two arguments)
    }
    // Every value the query binds still has its place in what is sent.
    R08_FUZZ_CHECK(placeholders(translated) == placeholders(sql), sql + QStringLiteral("\n=>\n") + translated);
    R08_FUZZ_CHECK(dialect.translate(sql) == translated, sql);
    R08_FUZZ_CHECK(OracleDialect().translate(sql) == sql, sql);
    static const PostgresDialect postgres(
        {QStringLiteral("VORNA"), QStringLiteral("VORNA_PEC"), QStringLiteral("VORNA_MAT"), QStringLiteral("VORNA_PCP"),
         QStringLiteral("VORNA_FIS")},
        QStringLiteral("VORNA"),
        {QStringLiteral("PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA"),
         QStringLiteral("PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL")});
    QString forPostgres;
    try {
        forPostgres = postgres.translate(sql);
    } catch (const r08::Error&) {
        return 0; // refused loudly (a role step that would carry its password)
    }
    R08_FUZZ_CHECK(placeholders(forPostgres) == placeholders(sql), sql + QStringLiteral("\n=>\n") + forPostgres);
    return 0;
}
