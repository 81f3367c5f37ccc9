#pragma once
// Task<T>: the coroutine type of every asynchronous step of the client.
//
// - Eager: calling a coroutine runs it up to its first suspension.
// - `co_await task` waits for it and yields the result by value; an exception
//   inside reaches the awaiter.
// - [[nodiscard]]: dropping a Task by accident looks like a forgotten
//   co_await, so starting without waiting is spelled out: `f().detach()`.
//   A detached task still runs to its end and frees itself; its failure goes
//   to the unobserved-failure reporter (the operation log in the client).
// - A frame lives as long as someone may still read it: the Task object and,
//   while one waits, the awaiter. Destroying the Task while another coroutine
//   awaits it therefore keeps the frame until it finishes and resumes that
//   coroutine as usual.
// - When the application object goes away, TaskRuntime::shutdown() destroys
//   every self-owned frame that has not finished (and with it the frames it
//   awaits), so no coroutine resumes during static destruction.
// - Everything runs on one thread per event loop; there is no locking.

#include <QtGlobal> // first: Qt's code generator cannot read <coroutine> before it
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

template <typename T = void>
class Task;

namespace TaskRuntime {
// Receives the text of a failure that no one awaited.
void setUnobservedFailureReporter(std::function<void(const std::string &)> reporter);
// Destroys every unfinished self-owned frame; later releases destroy at once.
// Runs when the application object goes away (common/app_lifetime).
void shutdown();
bool isShuttingDown();
// Number of unfinished self-owned frames (tests).
int detachedCount();
} // namespace TaskRuntime

namespace task_detail {

struct PromiseBase;
void registerDetached(PromiseBase *promise, std::coroutine_handle<> handle);
void unregisterDetached(PromiseBase *promise);
void reportUnobserved(std::exception_ptr failure);

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    int owners = 1;        // the Task object, plus an awaiter while one waits
    bool observed = false; // someone took the result (or the failure)
    bool registered = false;

    PromiseBase() = default;
    PromiseBase(const PromiseBase &) = delete;
    ~PromiseBase()
    {
        if (registered)
            unregisterDetached(this);
    }

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept
        {
            PromiseBase &p = h.promise();
            if (p.continuation)
                return p.continuation; // the awaiter reads the result, then releases
            if (p.owners == 0) {
                if (p.exception)
                    reportUnobserved(p.exception);
                h.destroy();
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

// Drops one owner; the last one destroys a finished frame or lets an
// unfinished one own itself.
template <typename Promise>
void release(std::coroutine_handle<Promise> h) noexcept
{
    Promise &p = h.promise();
    if (--p.owners > 0)
        return;
    if (h.done()) {
        if (p.exception && !p.observed)
            reportUnobserved(p.exception);
        h.destroy();
    } else if (TaskRuntime::isShuttingDown()) {
        h.destroy();
    } else {
        registerDetached(&p, h);
    }
}

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename U>
    void return_value(U &&v) { value.emplace(std::forward<U>(v)); }

    T take()
    {
        observed = true;
        if (exception)
            std::rethrow_exception(exception);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}

    void take()
    {
        observed = true;
        if (exception)
            std::rethrow_exception(exception);
    }
};

// What `co_await task` waits on: it co-owns the frame until the awaiting
// expression ends, so the awaited Task object may die meanwhile.
template <typename T>
class Awaiter {
public:
    using Handle = std::coroutine_handle<Promise<T>>;
    explicit Awaiter(Handle h) : m_handle(h) { ++m_handle.promise().owners; }
    Awaiter(Awaiter &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Awaiter(const Awaiter &) = delete;
    Awaiter &operator=(const Awaiter &) = delete;
    Awaiter &operator=(Awaiter &&) = delete;
    ~Awaiter()
    {
        if (!m_handle)
            return;
        if (!m_handle.done())
            m_handle.promise().continuation = {}; // the awaiting frame is going away
        release(m_handle);
    }

    bool await_ready() const noexcept { return m_handle.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_handle.promise().continuation = awaiting; }
    T await_resume() { return m_handle.promise().take(); }

private:
    Handle m_handle;
};

} // namespace task_detail

template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task &operator=(Task &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task() { reset(); }

    bool isValid() const { return bool(m_handle); }
    bool isReady() const { return m_handle && m_handle.done(); }

    // Lets the coroutine run on without anyone waiting for it.
    void detach() && { reset(); }

    // Result of a finished task, by value (rethrows its exception).
    // Coroutines use co_await instead.
    T result()
    {
        if (!isReady())
            throw std::logic_error("Task::result() on an unfinished task");
        return m_handle.promise().take();
    }

    task_detail::Awaiter<T> operator co_await() const
    {
        if (!m_handle)
            throw std::logic_error("await on an empty Task");
        return task_detail::Awaiter<T>(m_handle);
    }

private:
    void reset()
    {
        if (m_handle)
            task_detail::release(std::exchange(m_handle, {}));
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
