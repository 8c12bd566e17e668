#include "platform/data/Dialect.h"

#include "platform/Error.h"
#include "platform/data/OracleRewriter_p.h"
#include "platform/data/EmbeddedDatabase.h"

#include <QDate>
#include <QSqlError>
#include <QRegularExpression>
#include <QDateTime>
#include <QTime>

namespace r08::platform::data {

using detail::SqlToken;

const char* dataTypeName(DataType type)
{
    switch (type) {
    case DataType::Unknown: return "Unknown";
    case DataType::Boolean: return "Boolean";
    case DataType::SByte: return "SByte";
    case DataType::Int16: return "Int16";
    case DataType::Integer: return "Integer";
    case DataType::LargeInt: return "LargeInt";
    case DataType::Float: return "Float";
    case DataType::Currency: return "Currency";
    case DataType::Bcd: return "Bcd";
    case DataType::FmtBcd: return "FmtBcd";
    case DataType::String: return "String";
    case DataType::Date: return "Date";
    case DataType::DateTime: return "DateTime";
    case DataType::TimeStamp: return "TimeStamp";
    case DataType::Blob: return "Blob";
    }
    return "Unknown";
}

namespace {

QVariant nullOf(DataType type)
{
    switch (type) {
    case DataType::Boolean: return QVariant(QMetaType(QMetaType::Bool));
    case DataType::SByte:
    case DataType::Int16:
    case DataType::Integer: return QVariant(QMetaType(QMetaType::Int));
    case DataType::LargeInt: return QVariant(QMetaType(QMetaType::LongLong));
    case DataType::Float:
    case DataType::Currency:
    case DataType::Bcd:
    case DataType::FmtBcd: return QVariant(QMetaType(QMetaType::Double));
    case DataType::Date: return QVariant(QMetaType(QMetaType::QDate));
    case DataType::DateTime:
    case DataType::TimeStamp: return QVariant(QMetaType(QMetaType::QDateTime));
    case DataType::Blob: return QVariant(QMetaType(QMetaType::QByteArray));
    default: return QVariant(QMetaType(QMetaType::QString));
    }
}

} // namespace

QVariant OracleDialect::toDriver(const QVariant& value, DataType type) const
{
    if (value.isNull())
        return nullOf(type);
    if (type == DataType::Boolean)
        return value.toBool() ? 1 : 0; // Oracle SQL has no boolean
    // A date goes as that day at 00:00 whatever the local clock does at
    // midnight: the driver would otherwise build it through local time.
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    return value;
}

namespace {

int nativeCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().trimmed().toInt(&ok);
    return ok ? code : -1;
}

} // namespace

Failure OracleDialect::classify(const QSqlError& error) const
{
    switch (nativeCode(error)) {
    // End-of-file on channel, not connected, session killed, idle time
    // exceeded, and the TNS failures of a network gone.
    case 28: case 1012: case 1041: case 2396: case 3113: case 3114: case 3135: case 12152: case 12153:
    case 12170: case 12537: case 12541: case 12543: case 12545: case 12547: case 12560: case 12571:
        return Failure::Lost;
    case 54:
    case 30006:
        return Failure::Busy;
    case 60:
        return Failure::Locked;
    default:
        return Failure::Other;
    }
}

QStringList OracleDialect::readSnapshotStatements() const
{
    return {QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE")};
}

SqliteDialect::SqliteDialect() : SqliteDialect(embeddedDatabaseServer().schemaNames) {}

Failure SqliteDialect::classify(const QSqlError& error) const
{
    // Extended codes carry the primary one in their low byte.
    const int code = nativeCode(error);
    if (code < 0)
        return Failure::Other;
    switch (code & 0xff) {
    case 5: return Failure::Busy;   // SQLITE_BUSY
    case 6: return Failure::Locked; // SQLITE_LOCKED
    default: return Failure::Other;
    }
}

QStringList SqliteDialect::readSnapshotStatements() const
{
    return {QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master")};
}

SqliteDialect::SqliteDialect(const QStringList& schemaNames)
{
    for (const QString& s : schemaNames)
        m_rules.schemas.append(s.toUpper());
    m_rules.values = {{QLatin1String("SYSDATE"), QLatin1String("SYSDATE()")},
                      {QLatin1String("USER"), QLatin1String("DB_USER()")}};
    m_rules.calls = {{QLatin1String("NVL"), QLatin1String("IFNULL")}};
}

QString SqliteDialect::dateTimeText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime SqliteDialect::parseDateTimeText(const QString& text)
{
    // Hand-parsed: this runs for every text value read.
    if (text.size() != 19)
        return {};
    static constexpr int digits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    for (int i : digits) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return {};
    }
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') || text.at(10) != QLatin1Char(' ')
        || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return {};
    auto num = [&](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i)
            v = v * 10 + (text.at(i).unicode() - '0');
        return v;
    };
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    const QTime time(num(11, 2), num(14, 2), num(17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    QDateTime local(date, time);
    // A wall time the local clock skips (a daylight-saving start) still
    // names that date and time.
    if (!local.isValid() || local.time() != time)
        return QDateTime(date, time, Qt::UTC);
    return local;
}

QVariant SqliteDialect::toDriver(const QVariant& value, DataType type) const
{
    return detail::textDatesToDriver(value, type);
}

QVariant detail::textDatesToDriver(const QVariant& value, DataType type)
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    // Dates are written from their parts: local midnight may not exist (a
    // daylight-saving start), the stored text has no time zone at all.
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::QDateTime: return SqliteDialect::dateTimeText(value.toDateTime());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: break;
    }
    switch (type) {
    case DataType::Date: return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case DataType::DateTime:
    case DataType::TimeStamp: return SqliteDialect::dateTimeText(value.toDateTime());
    default: return value;
    }
}

namespace {

// The embedded server's tongue: package routines are one flat name
// (S_PKG_F), the clock and the user are routines, NVL is IFNULL, LISTAGG an
// ordered aggregate the connection registers, and the role step a routine.
class SqliteRewriter final : public detail::OracleRewriter {
public:
    SqliteRewriter(const QString& sql, const detail::RewriteRules& rules) : OracleRewriter(sql, rules) {}

private:
    QString setRoleStatement(const QString& role, const QString& password) const override
    {
        return QLatin1String("SELECT SET_ROLE(") + literal(role) + QLatin1String(", ") + literal(password)
            + QLatin1Char(')');
    }

    QString routineName(const QStringList& parts, bool) const override { return parts.join(QLatin1Char('_')); }

    // The top-level comma-separated parts of the tokens (from, to), as text.
    QStringList splitList(int from, int to) const
    {
        QStringList parts;
        int depth = 0;
        qsizetype start = m_tokens[from].start;
        for (int k = from; k < to; ++k) {
            if (isSymbol(k, '('))
                ++depth;
            else if (isSymbol(k, ')'))
                --depth;
            else if (depth == 0 && isSymbol(k, ',')) {
                parts.append(m_sql.mid(start, m_tokens[k].start - start));
                start = m_tokens[k].start + 1;
            }
        }
        parts.append(m_sql.mid(start, m_tokens[to].start - start));
        return parts;
    }

    QString sub(const QString& sql) const { return SqliteRewriter(sql, m_rules).run().trimmed(); }

    // LISTAGG(x [, sep]) [WITHIN GROUP (ORDER BY k [ASC|DESC], ...)] becomes
    // LISTAGG_ORDERED(x, sep, k, 1|-1, ...), an aggregate the connection
    // registers: SQLite's GROUP_CONCAT takes no ordering.
    int rewriteListagg(int word, int open, QString& out) override
    {
        const int close = closingParen(open);
        if (close < 0 || close == nextSig(open + 1)) {
            out += m_tokens[word].text(m_sql);
            return word;
        }
        const QStringList args = splitList(open + 1, close);
        // Oracle takes the value and the separator only; anything more would
        // otherwise vanish from the translation without a word.
        if (args.size() > 2)
            throw Error(QStringLiteral("LISTAGG com %1 argumentos: apenas o valor e o separador são aceitos.")
                            .arg(args.size()));
        QString result = QLatin1String("LISTAGG_ORDERED(") + sub(args.value(0)) + QLatin1String(", ")
            + (args.size() > 1 ? sub(args.at(1)) : QStringLiteral("NULL"));
        int last = close;
        const int within = nextSig(close + 1);
        const int group = nextSig(within + 1);
        const int paren = nextSig(group + 1);
        if (isWord(within, "WITHIN") && isWord(group, "GROUP") && isSymbol(paren, '(')) {
            const int end = closingParen(paren);
            const int order = nextSig(paren + 1);
            const int by = nextSig(order + 1);
            if (end < 0 || !isWord(order, "ORDER") || !isWord(by, "BY")) {
                out += m_tokens[word].text(m_sql);
                return word;
            }
            for (QString key : splitList(by + 1, end)) {
                key = key.trimmed();
                int direction = 1;
                static const QRegularExpression suffix(QStringLiteral("\\s+(ASC|DESC)$"),
                                                       QRegularExpression::CaseInsensitiveOption);
                if (const auto m = suffix.match(key); m.hasMatch()) {
                    direction = m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? -1 : 1;
                    key.truncate(m.capturedStart());
                }
                result += QLatin1String(", ") + sub(key) + QLatin1String(", ") + QString::number(direction);
            }
            last = end;
        }
        out += result + QLatin1Char(')');
        return last;
    }

};

} // namespace

QString SqliteDialect::translate(const QString& sql) const
{
    return SqliteRewriter(sql, m_rules).run();
}

} // namespace r08::platform::data
