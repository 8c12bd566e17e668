#pragma once

#include <QSqlError>
#include <QtGlobal>

#include <optional>

namespace r08::platform::data {

// For tests only: a fault that the driver reports for one statement, the way
// its own failures arrive. Every statement the data layer sends (queries,
// commands and the statements of a read snapshot) is counted; the nth one from
// the arming on fails with `error` instead of running, once.
struct StatementFault {
    quint64 nth = 0;
    QSqlError error;
    // The connection goes away first, as when the server drops the session.
    bool dropConnection = false;
};

void armStatementFault(const StatementFault& fault);
void disarmStatementFaults();
// Statements sent since the last arming or disarming.
quint64 statementsSent();

namespace detail {
// Counts one statement; the fault when it is its turn.
std::optional<StatementFault> nextStatementFault();
// While one lives, the statements of its thread are neither counted nor
// failed: a side session's (Query::readBeside) belong to no test's sweep.
class UncountedStatements {
public:
    UncountedStatements();
    ~UncountedStatements();
    UncountedStatements(const UncountedStatements&) = delete;
    UncountedStatements& operator=(const UncountedStatements&) = delete;
};
} // namespace detail

} // namespace r08::platform::data
