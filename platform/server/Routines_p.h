#pragma once

// Private to the embedded server: the functions registered on a connection.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;

namespace r08::platform::server::detail {

// What one connection remembers between statements: who logged in, the
// company made current, the role enabled.
struct ConnectionState {
    QString user;
    QVariant company;
    QString role;
    // Set by VORNA.SET_NLS_PARAMETERS: numbers print with the Brazilian
    // decimal comma, as Oracle does after the session's NLS settings change.
    bool brazilianNumbers = false;
    // SYSDATE holds still for a whole statement, as Oracle's does, so rows
    // grouped by it never split at a second boundary.
    std::optional<QDateTime> statementClock;
    // Statements the routines run themselves do not start a new clock.
    int nestedDepth = 0;
    // Inside SET_ROLE: the role's own table may be read before any role is set.
    bool checkingRole = false;
};

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// Registers one SQL function that shares the connection's state. Throws
// r08::Error when SQLite refuses it.
void registerFunction(sqlite3* db, const char* name, int argCount, bool deterministic, Function function,
                      const std::shared_ptr<ConnectionState>& state);
ConnectionState& stateOf(sqlite3_context* context);

// Resets the statement clock when a statement of the connection's user starts.
void watchStatements(sqlite3* db, ConnectionState* state);
// Refuses every read of the database's own tables until the connection has
// enabled a role, as the server's grants would.
void guardReads(sqlite3* db, ConnectionState* state);

void registerModuleRoutines(sqlite3* db, const std::shared_ptr<ConnectionState>& state);
void registerOracleFunctions(sqlite3* db, const std::shared_ptr<ConnectionState>& state);

// Reads a date stored or bound as text (readDateText). Empty when the value is
// not a date.
std::optional<QDateTime> dateFromValue(sqlite3_value* value);

// True when the role exists and the password is its own.
bool checkRolePassword(sqlite3* db, const QString& role, const QString& password);

} // namespace r08::platform::server::detail
