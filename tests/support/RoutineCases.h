#pragma once

// The module's server routines as a table of cases (routine, arguments,
// expected value) over a small slaughter day, for every copy of the routines:
// the embedded server and the PostgreSQL server answer each case alike.

#include "tests/support/Fixture.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace r08::testing {

// One line (7) of company 1, one lot with producer and property, three
// records on 2026-03-02 (two with an animal document) and one the day after;
// a lot of line 8 with one record. Every row belongs to company 1, so that a
// server that answers only for the login's companies answers for all of them.
void addSlaughterDay(FixtureBuilder& db);
// Destinations of record 10 (three on side A, one on B) and its anomalies.
void addDestinationsAndAnomalies(FixtureBuilder& db);

struct RoutineCase {
    const char* routine;   // as Oracle names it: SCHEMA.PACKAGE.ROUTINE or SCHEMA.ROUTINE
    const char* arguments; // SQL literals
    QVariant expected;     // null for NULL; compared as text

    // The call in the module's own (Oracle) text.
    QString call() const;
    // The call to the function the embedded server registers (dots become underscores).
    QString embeddedCall() const;
};

// Over addSlaughterDay and addDestinationsAndAnomalies, for a login allowed
// company 1 only.
const std::vector<RoutineCase>& routineCases();

} // namespace r08::testing
