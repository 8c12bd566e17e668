#pragma once

// Private to the embedded server: the functions registered on a connection.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

namespace r08::platform::server::detail {

// The statements the routines run, each prepared on first use and kept for
// the connection's life. They must be finalized before the connection closes:
// SQLite refuses to close a connection with statements outstanding.
class RoutineStatements {
public:
    RoutineStatements() = default;
    ~RoutineStatements() { finalizeAll(); }
    RoutineStatements(const RoutineStatements&) = delete;
    RoutineStatements& operator=(const RoutineStatements&) = delete;

    // The prepared statement of `sql` (a string literal: its address is the
    // key); null when one is in use already, so a nested call prepares its own.
    sqlite3_stmt* take(sqlite3* db, const char* sql, int& rc);
    // Resets a statement taken, ready for the next call.
    static void giveBack(sqlite3_stmt* stmt);
    void finalizeAll();

private:
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

// Answers of routines that read the tables alone, kept within one read
// transaction while the state it reads stays unchanged: the carcass detail
// and the summary of a report ask the same of every side.
class RoutineAnswers {
public:
    struct Answer {
        bool null = true;
        QByteArray text;
    };
    // The answer kept under `key` for the state `dataVersion` stands for;
    // a new state drops every answer kept.
    const Answer* find(unsigned dataVersion, const std::string& key);
    void keep(std::string key, const Answer& answer);
    void clear();

private:
    unsigned m_dataVersion = 0;
    // A day has a few distinct answers over many sides: each is kept once,
    // the sides keep its place (a short key stays within the string itself).
    std::unordered_map<std::string, quint32> m_answers;
    std::vector<Answer> m_distinct;
    QHash<QByteArray, quint32> m_places;
};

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
    RoutineStatements statements;
    RoutineAnswers answers;
    // Inside SET_ROLE: the role's own table may be read before any role is set.
    bool checkingRole = false;
};

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// Registers one SQL function that shares the connection's state. Throws
// r08::Error when SQLite refuses it.
void registerFunction(sqlite3* db, const char* name, int argCount, bool deterministic, Function function,
                      const std::shared_ptr<ConnectionState>& state);
ConnectionState& stateOf(sqlite3_context* context);

// Resets the statement clock when a statement of the connection's user
// starts, and finalizes the routines' statements when the connection closes.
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
