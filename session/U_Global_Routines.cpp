/*
 * Runs small database tasks: reading the company logo and the server's clock, staging values under
 * a key, and editing a query's text. The forms without a connection argument use mainConnection,
 * which throws when there is no session. A staged value comes as a TaggedValue, whose type code
 * picks both the column to fill and the way the value is bound. AddInClause only adds rows, so a
 * key that is used again needs ClearInClause first if its old values must not remain.
 */
#include "session/U_Global_Routines.h"

#include "platform/Error.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "session/U_Global_Library.h"

namespace r08::session {

TaggedValue TaggedValue::fromVariant(const QVariant& v)
{
    // An invalid QVariant also reports isNull, so this test must come first or Empty would never
    // be returned.
    if (!v.isValid())
        return {int(VariantTypeCode::Empty), v};
    if (v.isNull())
        return {int(VariantTypeCode::Null), v};
    // Having a code here does not mean AddInClause takes it: a qlonglong becomes Int64, which has
    // no staging column and is refused there.
    switch (v.typeId()) {
    case QMetaType::Short: return {int(VariantTypeCode::Int16), v};
    case QMetaType::Int: return {int(VariantTypeCode::Int32), v};
    case QMetaType::Float: return {int(VariantTypeCode::Single), v};
    case QMetaType::Double: return {int(VariantTypeCode::Double), v};
    case QMetaType::UChar: return {int(VariantTypeCode::UInt8), v};
    case QMetaType::SChar:
    case QMetaType::Char: return {int(VariantTypeCode::Int8), v};
    case QMetaType::UShort: return {int(VariantTypeCode::UInt16), v};
    case QMetaType::UInt: return {int(VariantTypeCode::UInt32), v};
    case QMetaType::LongLong: return {int(VariantTypeCode::Int64), v};
    case QMetaType::ULongLong: return {int(VariantTypeCode::UInt64), v};
    case QMetaType::Bool: return {int(VariantTypeCode::Boolean), v};
    case QMetaType::QDate:
    case QMetaType::QDateTime: return {int(VariantTypeCode::Date), v};
    case QMetaType::QByteArray: return {int(VariantTypeCode::String), v};
    case QMetaType::QString: return {int(VariantTypeCode::UString), v};
    // Any other type gets the array code, 0x2000, which AddInClause refuses as well.
    default: return {int(VariantTypeCode::Array) | int(VariantTypeCode::Empty), v};
    }
}

std::optional<QImage> CompanyLogo()
{
    return CompanyLogo(mainConnection());
}

std::optional<QImage> CompanyLogo(platform::data::Connection& connection)
{
    // A database that fails here fails the call; what a missing logo means is
    // the caller's to say. A company without a logo, or with one that is no
    // bitmap, simply has none.
    platform::data::Query query(connection);
    // No company is passed in: GET_EMPRESA supplies it on the server, so the result depends on the
    // session of the given connection.
    query.setSql({QStringLiteral("SELECT LOGOTIPO FROM VORNA_FIS.EMPRESA"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA = VORNA.PKG_VORNA.GET_EMPRESA")});
    platform::data::ClientDataSet rows;
    // The query is declared before the data set that uses it and is therefore destroyed after it.
    rows.setProvider(&query);
    rows.open();
    if (rows.isEmpty())
        return std::nullopt;
    const auto logo = rows.fieldByName(QStringLiteral("LOGOTIPO"));
    if (logo.isNull())
        return std::nullopt;
    QImage image;
    // Naming the format makes data that does not load as a bitmap end as "no logo" instead of an
    // error.
    if (!image.loadFromData(logo.value().toByteArray(), "BMP") || image.isNull())
        return std::nullopt;
    return image;
}

void ReplaceInQuerySQL(platform::data::Query& query, const QString& find, const QString& replacement)
{
    QStringList lines = query.sql();
    const qsizetype count = lines.size();
    // Each line is treated on its own, so a search text that runs across a line break is not
    // found.
    for (qsizetype i = 0; i < count; ++i)
        lines[i] = ReplaceText(lines[i], find, replacement);
    query.setSql(lines);
}

QDateTime ServerDateTime()
{
    platform::data::Query query(mainConnection());
    // The quotes keep the alias in mixed case, matching the name the field is looked up by below.
    query.setSqlText(QStringLiteral("SELECT SYSDATE AS \"Data\" FROM DUAL"));
    platform::data::ClientDataSet rows;
    rows.setProvider(&query);
    rows.open();
    if (rows.isEmpty())
        throw Error(QStringLiteral("O servidor não informou a data e a hora."));
    return rows.fieldByName(QStringLiteral("Data")).asDateTime();
}

void ClearInClause(qint32 key)
{
    ClearInClause(mainConnection(), key);
}

void ClearInClause(platform::data::Connection& connection, qint32 key)
{
    platform::data::Query command(connection);
    command.setSqlText(QStringLiteral("DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    command.paramByName(QStringLiteral("Chave")).setInteger(key);
    command.execSql();
}

namespace {

// The staging column of a value kind; a kind without one fails before anything
// is sent.
QString inClauseColumn(const TaggedValue& value)
{
    // The returned piece also closes the column list that AddInClause opens. For an Int32 the
    // statement reads INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ).
    switch (value.typeCode) {
    case int(VariantTypeCode::Int16):
    case int(VariantTypeCode::Int32):
    case int(VariantTypeCode::Single):
    case int(VariantTypeCode::Double):
    case int(VariantTypeCode::Currency):
    case int(VariantTypeCode::UInt8):
        return QStringLiteral("NUMERO ) ");
    case int(VariantTypeCode::Date):
        return QStringLiteral("DATA )");
    case int(VariantTypeCode::String):
    case int(VariantTypeCode::UString):
        return QStringLiteral("CARACTER ) ");
    default:
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    }
}

} // namespace

void AddInClause(qint32 key, const TaggedValue& value)
{
    // Called only for its exception: a kind without a column is reported before the module's
    // connection is even asked for.
    inClauseColumn(value);
    AddInClause(mainConnection(), key, value);
}

void AddInClause(platform::data::Connection& connection, qint32 key, const TaggedValue& value)
{
    // Throws for an unsupported kind, so the switch below sees only codes that have a column.
    const QString column = inClauseColumn(value);
    platform::data::Query command(connection);
    command.setSql({QStringLiteral("INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , "), column,
                    QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    command.paramByName(QStringLiteral("CHAVE")).setInteger(key);
    auto& dados = command.paramByName(QStringLiteral("DADOS"));
    switch (value.typeCode) {
    case int(VariantTypeCode::Int16):
    case int(VariantTypeCode::Int32):
    case int(VariantTypeCode::UInt8):
        dados.setInteger(value.value.toInt());
        break;
    case int(VariantTypeCode::Single):
    case int(VariantTypeCode::Double):
    case int(VariantTypeCode::Currency):
        dados.setFloat(value.value.toDouble());
        break;
    case int(VariantTypeCode::Date):
        dados.setDateTime(value.value.toDateTime());
        break;
    case int(VariantTypeCode::String):
        // Byte text is decoded with the local 8-bit encoding, whereas a UString, handled by the
        // default branch, is already Unicode.
        dados.setString(QString::fromLocal8Bit(value.value.toByteArray()));
        break;
    default:
        dados.setString(value.value.toString());
        break;
    }
    command.execSql();
}

} // namespace r08::session
