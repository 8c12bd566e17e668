#pragma once

#include "platform/data/Params.h"
#include "platform/data/RowSet.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace r08::platform::data {

class Connection;

// The session's staging table, as the module's statements name it: lists of
// values under integer keys, private to the session, read as
// `TABLE ... KEY = n`. A reused result depends on the lists it reads.
struct StagingTable {
    QByteArray table;       // the name statements read it by (CLAUSULA_IN)
    QByteArray keyColumn;   // the column of the list's key (CHAVE)
    QString readStatement;  // every list in a stable order, "%1" the keys' condition
    QString insertStatement; // one row, its values by the read's column names (":CHAVE")
};
// Registered by the module's session layer at start-up.
void setStagingTable(StagingTable table);

// A statement on a connection: SQL text lines and typed named parameters. The
// text is translated by the connection's dialect and prepared once while it
// stays unchanged. Database errors are thrown as r08::Error with the database's text.
class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& connection() const;

    QStringList sql() const;
    QString sqlText() const; // the lines joined by '\n'
    // A new text rebuilds the parameters, keeping values of names that remain.
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text);

    Params& params();
    const Params& params() const;
    Param& paramByName(const QString& name);

    // Runs a statement without rows; returns the rows affected (-1 when unknown).
    int execSql();
    // Runs a SELECT and reads every row, forward only.
    RowSet fetchAll();
    // Starts reading this query's rows, with its present text and values, on
    // a session of its own that sees this connection's read snapshot and the
    // lists staged here, while this connection goes on with other statements;
    // the next fetchAll() with the same text and values in the same snapshot
    // takes them. Where the server cannot share a snapshot, outside one, or
    // when the side session cannot be had, that fetchAll() reads here.
    // For reads only.
    void readBeside();

    // For statements whose result depends on the tables alone (no clock, no
    // session state): a fetch with the same text and parameter values as the
    // last one, on a database the connection reports unchanged since, hands
    // back the rows of that fetch instead of reading them again.
    void setReuseUnchangedResult(bool reuse);
    // Releases the prepared statement.
    void unprepare();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace r08::platform::data
