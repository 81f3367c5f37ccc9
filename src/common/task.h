#pragma once
// Task<T>: the coroutine type of every asynchronous step of the client.
//
// - Eager: calling a coroutine runs it up to its first suspension, so
//   "start X without waiting" is simply calling X and dropping the Task.
// - `co_await task` waits for it; an exception inside reaches the awaiter.
// - A Task that nobody awaits still runs to its end: when the Task object is
//   destroyed before the coroutine finished, the frame frees itself at its end.
// - Everything runs on the Qt main thread; there is no locking.

#include <QDebug>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

template <typename T = void>
class Task;

namespace task_detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    bool detached = false; // the Task object is gone; the frame owns itself

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept
        {
            PromiseBase &p = h.promise();
            if (p.detached) {
                if (p.exception) {
                    try {
                        std::rethrow_exception(p.exception);
                    } catch (const std::exception &e) {
                        qWarning() << "Unobserved task failure:" << e.what();
                    } catch (...) {
                        qWarning() << "Unobserved task failure";
                    }
                }
                h.destroy();
                return std::noop_coroutine();
            }
            if (p.continuation)
                return p.continuation;
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename U>
    void return_value(U &&v) { value.emplace(std::forward<U>(v)); }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

} // namespace task_detail

template <typename T>
class Task {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task &operator=(Task &&other) noexcept
    {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task() { release(); }

    bool isValid() const { return bool(m_handle); }
    bool isReady() const { return m_handle && m_handle.done(); }

    // Result of a finished task (rethrows its exception). Used by tests and by
    // code that polled isReady(); coroutines use co_await instead.
    decltype(auto) result()
    {
        if (!isReady())
            throw std::logic_error("Task::result() on an unfinished task");
        return takeResult();
    }

    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    void await_suspend(std::coroutine_handle<> awaiter) noexcept { m_handle.promise().continuation = awaiter; }
    decltype(auto) await_resume() { return takeResult(); }

private:
    decltype(auto) takeResult()
    {
        if (!m_handle)
            throw std::logic_error("await on an empty Task");
        auto &p = m_handle.promise();
        if (p.exception)
            std::rethrow_exception(p.exception);
        if constexpr (!std::is_void_v<T>)
            return std::move(*p.value);
    }

    void release()
    {
        if (!m_handle)
            return;
        if (m_handle.done())
            m_handle.destroy();
        else
            m_handle.promise().detached = true;
        m_handle = {};
    }

    Handle m_handle;
};

namespace task_detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
} // namespace task_detail

// A task that is already finished with the given value.
template <typename T>
Task<T> readyTask(T value)
{
    co_return value;
}
inline Task<void> readyTask()
{
    co_return;
}
