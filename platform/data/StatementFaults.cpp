/*
 * Counts statements and hands out an armed fault once, when its turn comes. Count and fault are
 * one state for the whole process, kept without a lock; a thread marked as uncounted never reaches
 * it through nextStatementFault.
 */
#include "platform/data/StatementFaults.h"

namespace r08::platform::data {

namespace {

struct State {
    quint64 sent = 0;
    std::optional<StatementFault> armed;
};

// Statements run on the thread that owns the connection; tests arm from it.
State& state()
{
    static State s;
    return s;
}

// A counter and not a flag, so that nested marks end with the outermost one.
thread_local int uncounted = 0;

} // namespace

detail::UncountedStatements::UncountedStatements() { ++uncounted; }
detail::UncountedStatements::~UncountedStatements() { --uncounted; }

void armStatementFault(const StatementFault& fault)
{
    state() = {0, fault};
}

void disarmStatementFaults()
{
    state() = {};
}

quint64 statementsSent()
{
    return state().sent;
}

std::optional<StatementFault> detail::nextStatementFault()
{
    if (uncounted)
        return std::nullopt;
    State& s = state();
    // Counted before the comparison, so nth = 1 hits the next statement and nth = 0 hits none.
    ++s.sent;
    if (!s.armed || s.armed->nth != s.sent)
        return std::nullopt;
    return std::exchange(s.armed, std::nullopt);
}

} // namespace r08::platform::data
