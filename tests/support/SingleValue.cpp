/*
 * Runs one SQL statement for a test and hands back its first column as a QVariant, either on a
 * bare SQLite handle or through the data layer. Both overloads look at the first row alone; the
 * SQLite one picks the variant's type from the storage class of the value found.
 */
#include "tests/support/SingleValue.h"

#include "platform/Error.h"
#include "platform/data/Query.h"

#include <QByteArray>

#include <sqlite3.h>

namespace r08::testing {

QVariant singleValue(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    QVariant result;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            result = qint64(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            result = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_BLOB:
            result = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            break;
        default:
            // SQLITE_NULL ends here: a null variant that still has a type, so a test can tell a
            // NULL value from the invalid variant of a statement without rows.
            result = QVariant(QMetaType(QMetaType::QString));
        }
    }
    // Copied before sqlite3_finalize, as later calls on the connection may replace the text SQLite
    // holds.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw Error(message);
    return result;
}

QVariant singleValue(platform::data::Connection& c, const QString& sql)
{
    platform::data::Query q(c);
    q.setSqlText(sql);
    const auto rows = q.fetchAll();
    return rows.rowCount() ? rows.value(0, 0) : QVariant();
}

} // namespace r08::testing
