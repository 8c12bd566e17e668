#pragma once

#include <exception>
#include <utility>

namespace r08 {

// Runs a cleanup when the scope it guards is left, in place of a
// catch-and-rethrow. ScopeExit runs it on every way out; OnFailure only when
// the scope is left by an exception.
//
//   OnFailure removeFile([&] { QFile::remove(temporary); });
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F cleanup) : m_cleanup(std::move(cleanup)) {}
    ~ScopeExit() { m_cleanup(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_cleanup;
};

template <class F>
class OnFailure {
public:
    explicit OnFailure(F cleanup) : m_cleanup(std::move(cleanup)), m_failures(std::uncaught_exceptions()) {}
    ~OnFailure()
    {
        if (std::uncaught_exceptions() > m_failures)
            m_cleanup();
    }
    OnFailure(const OnFailure&) = delete;
    OnFailure& operator=(const OnFailure&) = delete;

private:
    F m_cleanup;
    int m_failures;
};

} // namespace r08
