#pragma once

#include "platform/data/DataType.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace r08::platform::data {

// How a statement written for the production server is sent to the database in
// use, and how values travel to and from it.
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;
    // Rewrites the text token by token; string literals, quoted names, comments
    // and ":name" placeholders are left as they are.
    virtual QString translate(const QString& sql) const = 0;
    // The value handed to the driver for a parameter of the given type.
    virtual QVariant toDriver(const QVariant& value, DataType type) const = 0;
};

// The production server's own dialect: the text goes as written, dates bind natively.
class OracleDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("Oracle"); }
    QString translate(const QString& sql) const override { return sql; }
    QVariant toDriver(const QVariant& value, DataType type) const override;
};

// The embedded server's dialect. Dates are stored as text "yyyy-MM-dd HH:mm:ss".
class SqliteDialect final : public Dialect {
public:
    // Schema prefixes of the embedded server (registered by the embedded server).
    SqliteDialect();
    explicit SqliteDialect(const QStringList& schemaNames);

    QString name() const override { return QStringLiteral("SQLite"); }
    QString translate(const QString& sql) const override;
    QVariant toDriver(const QVariant& value, DataType type) const override;

    // The stored text form of a date and time; a date alone carries 00:00:00.
    static QString dateTimeText(const QDateTime& value);
    // The inverse: a valid QDateTime only for text of exactly that form.
    static QDateTime parseDateTimeText(const QString& text);

private:
    QStringList m_schemas; // upper case
};

} // namespace r08::platform::data
