/*
 * Builds a throwaway SQLite database in a temporary folder and fills it through one raw
 * connection. The constructor creates the file with its schema and logins, then opens the
 * connection that every later call uses. Rows go in through a prepared statement: names are
 * checked and pasted into the text, values are bound as parameters. The writing calls return the
 * builder so that they can be chained, and failures to prepare or run an insert are thrown with
 * SQLite's message.
 */
#include "tests/support/Fixture.h"

#include "tests/support/SingleValue.h"

#include "platform/Error.h"
#include "platform/server/Database.h"
#include "platform/server/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace r08::testing {

using namespace r08::platform::server;

// The order of the members matters: they are destroyed from last to first, so the connection
// closes the file before the temporary folder is removed.
struct FixtureBuilder::Private {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RawConnection> connection;
};

namespace {

// Table and column names go into the statement text, so only plain names pass.
QString checkedName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("Nome inválido: \"%1\"").arg(name));
    return name;
}

void bindVariant(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // Comes before the switch so that QVariant() is stored as NULL and not as the empty text the
    // default branch would give.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    QString text;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array is gone
        // when the statement runs. The text binding below needs it for the same reason.
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        // Midnight is added so that a date has the same form as a date with time: QDate(2026, 3,
        // 2) becomes '2026-03-02 00:00:00', and the two compare correctly as text.
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        break;
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    default:
        text = value.toString();
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

FixtureBuilder::FixtureBuilder(const QString& user, const QString& password, const QString& rolePassword)
    : d(std::make_unique<Private>()), m_user(user), m_password(password), m_rolePassword(rolePassword)
{
    if (!d->dir.isValid())
        throw Error(QStringLiteral("Não foi possível criar uma pasta temporária."));
    d->path = d->dir.filePath(QStringLiteral("fixture.db"));
    createDatabaseFile(d->path, {user, password, rolePassword}, kHashIterations);
    d->connection = std::make_unique<RawConnection>(d->path);
}

FixtureBuilder::~FixtureBuilder() = default;

QString FixtureBuilder::path() const
{
    return d->path;
}

sqlite3* FixtureBuilder::handle() const
{
    return d->connection->handle();
}

FixtureBuilder& FixtureBuilder::insert(const QString& table, const Row& columns)
{
    QStringList names;
    QStringList marks;
    for (const auto& column : columns) {
        names << checkedName(column.first);
        marks << QStringLiteral("?");
    }
    // SQLite has no INSERT with an empty column list, so a row without columns needs the DEFAULT
    // VALUES form.
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(checkedName(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(checkedName(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(handle())));
    // SQLite numbers parameters from 1, the vector from 0.
    for (int i = 0; i < int(columns.size()); ++i)
        bindVariant(stmt, i + 1, columns[i].second);
    const int rc = sqlite3_step(stmt);
    // The message is copied before the statement is finalized, because later calls on the
    // connection may replace it.
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle()));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw Error(QStringLiteral("%1: %2").arg(table, message));
    return *this;
}

FixtureBuilder& FixtureBuilder::exec(const QString& sql)
{
    execute(handle(), sql);
    return *this;
}

FixtureBuilder& FixtureBuilder::allowCompany(qint64 companyCode)
{
    // The qualified name reaches the free function; a plain allowCompany would find this member
    // instead.
    platform::server::allowCompany(handle(), m_user, companyCode);
    return *this;
}

FixtureBuilder& FixtureBuilder::addUser(const QString& user, const QString& password)
{
    platform::server::addUser(handle(), user, password, kHashIterations);
    return *this;
}

QVariant FixtureBuilder::value(const QString& sql) const
{
    return singleValue(handle(), sql);
}

} // namespace r08::testing
