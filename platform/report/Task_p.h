#pragma once

#include <coroutine>
#include <exception>
#include <stdexcept>
#include <utility>

namespace r08::platform::report::engine {

// A step of the layout that may stop at the end of a page and be resumed.
// Awaiting a step runs it; when it ends, the step that awaited it goes on.
class [[nodiscard]] Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle h) : m_h(h) {}
    Task(Task&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Task& operator=(Task&&) = delete;
    ~Task()
    {
        if (m_h)
            m_h.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_h.promise().continuation = awaiting;
        return m_h;
    }
    void await_resume() const
    {
        if (m_h.promise().error)
            std::rethrow_exception(m_h.promise().error);
    }

    Handle handle() const { return m_h; }

    // Runs a step that never stops at a page end (a block laid out apart).
    void runToEnd()
    {
        m_h.resume();
        if (!m_h.done())
            throw std::logic_error("layout step stopped outside of a page flow");
        await_resume();
    }

private:
    Handle m_h;
};

// Ends a step of the production: the page just finished is complete. The
// production resumes the step kept in `resumeAt` when the next page is asked for.
struct PageDone {
    std::coroutine_handle<>& resumeAt;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { resumeAt = h; }
    void await_resume() const noexcept {}
};

} // namespace r08::platform::report::engine
