// The server objects exist three times: the Oracle reference script, the
// PostgreSQL script and the embedded server in C++. The Oracle script is the
// reference; the other two must offer every one of its tables (with their
// columns), views and routines (with their arguments), under the names the
// dialects call them by, and no module routine of their own.

#include "platform/server/EmbeddedServer.h"
#include "tests/support/Fixture.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>

using r08::testing::FixtureBuilder;

namespace {

// The kind of a declared type, the way the three databases can agree on it.
QString kindOf(const QString& type)
{
    const QString t = type.trimmed().toLower();
    static const QRegularExpression number(QStringLiteral("^(number|numeric|bigint|integer|int)\\b"));
    static const QRegularExpression text(QStringLiteral("^(varchar2|varchar|text|char)\\b"));
    static const QRegularExpression date(QStringLiteral("^(date|timestamp)\\b"));
    static const QRegularExpression bytes(QStringLiteral("^(blob|bytea)\\b"));
    if (number.match(t).hasMatch())
        return QStringLiteral("number");
    if (text.match(t).hasMatch())
        return QStringLiteral("text");
    if (date.match(t).hasMatch())
        return QStringLiteral("date");
    if (bytes.match(t).hasMatch())
        return QStringLiteral("bytes");
    return QStringLiteral("?") + t;
}

// Name (upper case) and kind of each column or argument, in order.
using Fields = QList<QPair<QString, QString>>;

QString describe(const Fields& fields)
{
    QStringList out;
    for (const auto& f : fields)
        out << (f.second.isEmpty() ? f.first : f.first + u' ' + f.second);
    return u'(' + out.join(QStringLiteral(", ")) + u')';
}

struct Objects {
    std::map<QString, Fields> tables;   // by plain upper-case name
    QSet<QString> views;
    std::map<QString, Fields> routines; // by the name the embedded server registers
    std::map<QString, QString> postgresNames; // of the routines, by that name
};

QString readSource(const QString& relative)
{
    QFile f(qEnvironmentVariable("R08_SOURCE_DIR") + u'/' + relative);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression lineComment(QStringLiteral("--[^\n]*"));
    return QString::fromUtf8(f.readAll()).remove(lineComment);
}

// The text inside the parentheses that open at `open`.
QString parenthesised(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == u'(')
            ++depth;
        else if (text[i] == u')' && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return {};
}

// Splits at the commas outside parentheses.
QStringList topLevelItems(const QString& list)
{
    QStringList out;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        if (i == list.size() || (list[i] == u',' && depth == 0)) {
            if (!list.mid(start, i - start).trimmed().isEmpty())
                out << list.mid(start, i - start).trimmed();
            start = i + 1;
        } else if (list[i] == u'(') {
            ++depth;
        } else if (list[i] == u')') {
            --depth;
        }
    }
    return out;
}

// Columns of a table body, or arguments of a routine: "NAME [IN|OUT] TYPE ...".
Fields fieldsOf(const QString& list)
{
    static const QRegularExpression constraint(QStringLiteral("^(CONSTRAINT|PRIMARY|UNIQUE|FOREIGN|CHECK)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mode(QStringLiteral("^(IN\\s+OUT|IN|OUT)\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    Fields out;
    for (const QString& item : topLevelItems(list)) {
        if (constraint.match(item).hasMatch())
            continue;
        const qsizetype space = item.indexOf(QRegularExpression(QStringLiteral("\\s")));
        QString type = item.mid(space).trimmed();
        type.remove(mode);
        out.append({item.left(space).toUpper(), kindOf(type)});
    }
    return out;
}

// Every match of `pattern` in `text`: the captures and where the match ends.
QList<QRegularExpressionMatch> matches(const QString& text, const QString& pattern)
{
    QList<QRegularExpressionMatch> out;
    auto it = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).globalMatch(text);
    while (it.hasNext())
        out << it.next();
    return out;
}

qsizetype count(const QString& text, const QString& pattern)
{
    return matches(text, pattern).size();
}

// The Oracle script: SCHEMA.TABLE, SCHEMA.VIEW, standalone SCHEMA.ROUTINE and
// the routines of each package's specification. The embedded server calls a
// routine SCHEMA_PACKAGE_ROUTINE; the key is that name.
Objects oracleObjects(const QString& sql)
{
    Objects o;
    for (const auto& m :
         matches(sql, QStringLiteral("CREATE\\s+(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE\\s+\\w+\\.(\\w+)\\s*\\(")))
        o.tables[m.captured(1).toUpper()] = fieldsOf(parenthesised(sql, m.capturedEnd() - 1));
    for (const auto& m : matches(sql, QStringLiteral("CREATE\\s+OR\\s+REPLACE\\s+VIEW\\s+\\w+\\.(\\w+)")))
        o.views << m.captured(1).toUpper();
    // PostgreSQL drops the schema: VORNA_PEC.PKG_X.F is vorna.pkg_x_f.
    const auto routine = [&](const QString& schema, const QString& package, const QString& body) {
        for (const auto& r : matches(body, QStringLiteral("\\b(?:PROCEDURE|FUNCTION)\\s+(\\w+)\\s*(\\()?"))) {
            const Fields args = r.captured(2).isEmpty() ? Fields() : fieldsOf(parenthesised(body, r.capturedStart(2)));
            const QString inPackage = (package.isEmpty() ? QString() : package + u'_') + r.captured(1);
            const QString key = (schema + u'_' + inPackage).toUpper();
            o.routines[key] = args;
            o.postgresNames[key] = inPackage.toUpper();
        }
    };
    for (const auto& m : matches(sql, QStringLiteral("CREATE\\s+OR\\s+REPLACE\\s+(?:PROCEDURE|FUNCTION)\\s+(\\w+)\\.")))
        routine(m.captured(1), QString(),
                QStringLiteral("FUNCTION ")
                    + sql.mid(m.capturedEnd(), sql.indexOf(u'\n', m.capturedEnd()) - m.capturedEnd()));
    for (const auto& m :
         matches(sql, QStringLiteral("CREATE\\s+OR\\s+REPLACE\\s+PACKAGE\\s+(\\w+)\\.(\\w+)\\s+IS\\b"))) {
        const qsizetype end = sql.indexOf(QRegularExpression(QStringLiteral("\\bEND\\s+") + m.captured(2) + u';',
                                                             QRegularExpression::CaseInsensitiveOption),
                                          m.capturedEnd());
        routine(m.captured(1), m.captured(2), sql.mid(m.capturedEnd(), end - m.capturedEnd()));
    }
    return o;
}

// The PostgreSQL script: everything in schema vorna under lower-case names,
// a package routine as pkg_routine (vorna.pkg_f), the staging table made
// per session. Keys are upper case, with the Oracle schema put back from the
// routine's name where the Oracle script has it (see keyFor below).
Objects postgresObjects(const QString& sql)
{
    Objects o;
    for (const auto& m : matches(sql, QStringLiteral("CREATE\\s+(?:TEMPORARY\\s+)?TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+"
                                                     "(?:vorna\\.)?(\\w+)\\s*\\(")))
        o.tables[m.captured(1).toUpper()] = fieldsOf(parenthesised(sql, m.capturedEnd() - 1));
    for (const auto& m : matches(sql, QStringLiteral("ALTER\\s+TABLE\\s+vorna\\.(\\w+)\\s+ADD\\s+COLUMN\\s+"
                                                     "(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s+(\\w+)")))
        o.tables[m.captured(1).toUpper()].append({m.captured(2).toUpper(), kindOf(m.captured(3))});
    for (const auto& m : matches(sql, QStringLiteral("CREATE\\s+OR\\s+REPLACE\\s+VIEW\\s+vorna\\.(\\w+)")))
        o.views << m.captured(1).toUpper();
    for (const auto& m :
         matches(sql, QStringLiteral("CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+vorna\\.(\\w+)\\s*\\(")))
        o.routines[m.captured(1).toUpper()] = fieldsOf(parenthesised(sql, m.capturedEnd() - 1));
    return o;
}

// Columns PostgreSQL adds for its row policies: the company that owns a row.
const QSet<QString> kPolicyColumns = {QStringLiteral("EMPRESA_DONA")};

// What Oracle has built in, so its script does not make it: logins and roles
// (the other two keep them in tables of their own) and DUAL.
const QSet<QString> kOracleBuiltIn = {QStringLiteral("USUARIO"), QStringLiteral("PAPEL"),
                                      QStringLiteral("PAPEL_DESAFIO"), QStringLiteral("PAPEL_SESSAO"),
                                      QStringLiteral("DUAL")};

class ServerCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString script = readSource(QStringLiteral("session/oracle/r08_server_objects.sql"));
        ASSERT_FALSE(script.isEmpty());
        oracle = oracleObjects(script);
        // What the parse found is all there is: a declaration it missed would
        // make the comparisons below blind to it.
        ASSERT_EQ(qsizetype(oracle.tables.size()),
                  count(script, QStringLiteral("CREATE\\s+(GLOBAL\\s+TEMPORARY\\s+)?TABLE")));
        ASSERT_EQ(qsizetype(oracle.routines.size()),
                  count(script, QStringLiteral("CREATE\\s+OR\\s+REPLACE\\s+(PROCEDURE|FUNCTION)\\s"))
                      + count(script, QStringLiteral("(?m)^\\s+(PROCEDURE|FUNCTION)\\s+\\w+((?!\\bIS\\b)[^;])*;")));
        ASSERT_FALSE(oracle.views.isEmpty());
    }

    Objects oracle;
};

} // namespace

TEST_F(ServerCopies, ThePostgresScriptHasTheOracleObjects)
{
    const QString script = readSource(QStringLiteral("session/postgresql/r08_server_objects.sql"));
    ASSERT_FALSE(script.isEmpty());
    const Objects pg = postgresObjects(script);
    ASSERT_EQ(qsizetype(pg.tables.size()), count(script, QStringLiteral("CREATE\\s+(TEMPORARY\\s+)?TABLE\\s")));
    ASSERT_EQ(qsizetype(pg.routines.size()),
              count(script, QStringLiteral("CREATE\\s+(OR\\s+REPLACE\\s+)?FUNCTION\\s+vorna\\.")));

    for (const auto& [table, columns] : oracle.tables) {
        ASSERT_TRUE(pg.tables.count(table)) << "no table " << table.toStdString();
        Fields own = pg.tables.at(table);
        own.removeIf([](const auto& f) { return kPolicyColumns.contains(f.first); });
        EXPECT_EQ(describe(own), describe(columns)) << table.toStdString();
    }
    for (const auto& [table, columns] : pg.tables)
        EXPECT_TRUE(oracle.tables.count(table) || kOracleBuiltIn.contains(table))
            << "table " << table.toStdString() << " not in the Oracle script";
    EXPECT_EQ(pg.views, oracle.views);

    QSet<QString> expected;
    for (const auto& [routine, args] : oracle.routines) {
        const QString name = oracle.postgresNames.at(routine);
        expected << name;
        ASSERT_TRUE(pg.routines.count(name)) << "no routine vorna." << name.toLower().toStdString();
        EXPECT_EQ(describe(pg.routines.at(name)), describe(args)) << routine.toStdString();
        // The row form of a routine takes the same arguments.
        const QString rows = name + QStringLiteral("_CONJUNTO");
        if (pg.routines.count(rows)) {
            expected << rows;
            EXPECT_EQ(describe(pg.routines.at(rows)), describe(args)) << rows.toStdString();
        }
    }
    // A package routine of its own would be one the other two lack.
    for (const auto& [routine, args] : pg.routines)
        EXPECT_TRUE(!routine.startsWith(QLatin1String("PKG_")) || expected.contains(routine))
            << "routine vorna." << routine.toLower().toStdString() << " not in the Oracle script";
}

TEST_F(ServerCopies, TheEmbeddedServerHasTheOracleObjects)
{
    FixtureBuilder db;
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const auto rows = [&](const QString& sql) {
        QList<QStringList> out;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            out << row;
        }
        sqlite3_finalize(stmt);
        return out;
    };
    r08::platform::server::attach(handle, db.user(), db.password());
    rows(QStringLiteral("SELECT SET_ROLE('VORNA_USER', '%1')").arg(db.rolePassword()));

    Objects embedded;
    for (const QStringList& t :
         rows(QStringLiteral("SELECT name, type FROM sqlite_schema WHERE type IN ('table', 'view')"
                             " UNION ALL SELECT name, type FROM sqlite_temp_schema WHERE type = 'table'"))) {
        if (t[1] == QLatin1String("view")) {
            embedded.views << t[0].toUpper();
            continue;
        }
        Fields columns;
        for (const QStringList& c : rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(t[0])))
            columns.append({c[0].toUpper(), kindOf(c[1])});
        embedded.tables[t[0].toUpper()] = columns;
    }
    for (const QStringList& f : rows(QStringLiteral("SELECT DISTINCT name, narg FROM pragma_function_list"
                                                    " WHERE name LIKE 'vorna%'")))
        embedded.routines[f[0].toUpper()].append({f[1], QString()});
    sqlite3_close(handle);

    for (const auto& [table, columns] : oracle.tables) {
        ASSERT_TRUE(embedded.tables.count(table)) << "no table " << table.toStdString();
        EXPECT_EQ(describe(embedded.tables.at(table)), describe(columns)) << table.toStdString();
    }
    for (const auto& [table, columns] : embedded.tables)
        EXPECT_TRUE(oracle.tables.count(table) || kOracleBuiltIn.contains(table))
            << "table " << table.toStdString() << " not in the Oracle script";
    EXPECT_EQ(embedded.views, oracle.views);

    // SQLite knows a function's name and number of arguments, one entry per number.
    for (const auto& [routine, args] : oracle.routines) {
        ASSERT_TRUE(embedded.routines.count(routine)) << "no routine " << routine.toStdString();
        EXPECT_EQ(describe(embedded.routines.at(routine)), describe({{QString::number(args.size()), QString()}}))
            << routine.toStdString();
    }
    for (const auto& [routine, args] : embedded.routines)
        EXPECT_TRUE(oracle.routines.count(routine))
            << "routine " << routine.toStdString() << " not in the Oracle script";
}
