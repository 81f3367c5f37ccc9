#pragma once
// Awaitables for the event loop: a timer delay, a Qt signal, and whenAll.
//
// Every resumption is a queued call from the event loop, never from inside a
// signal emission or a sender's destructor. Each awaiter owns the Qt objects
// that would resume it (timer, connection context): when its frame is
// destroyed (application shutdown), they go with it and nothing resumes.

#include "common/task.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>

namespace async_detail {
// Resumes `h` on a later turn of the event loop, unless `context` is gone by then.
inline void resumeLater(QObject *context, std::coroutine_handle<> h)
{
    QMetaObject::invokeMethod(context, [h] { h.resume(); }, Qt::QueuedConnection);
}
} // namespace async_detail

// Suspends the awaiting coroutine for `ms` milliseconds (0 = next loop turn).
class DelayAwaiter {
public:
    explicit DelayAwaiter(int ms) : m_ms(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, [h] { h.resume(); });
        m_timer->start(m_ms);
    }
    void await_resume() const noexcept {}

private:
    int m_ms;
    std::unique_ptr<QTimer> m_timer;
};

inline DelayAwaiter delay(int ms) { return DelayAwaiter(ms); }

namespace async_detail {
template <typename... Args>
using SignalResult = std::conditional_t<sizeof...(Args) == 0, bool,
                                        std::conditional_t<sizeof...(Args) == 1,
                                                           std::tuple_element_t<0, std::tuple<std::decay_t<Args>..., void>>,
                                                           std::tuple<std::decay_t<Args>...>>>;
}

// Waits for the next emission of `signal` on `sender`. The result is the
// signal's argument (or a tuple of them; `true` for a signal without
// arguments), or nothing when the sender is destroyed before it emits.
template <typename Sender, typename... Args>
auto signalAwaiter(Sender *sender, void (Sender::*signal)(Args...))
{
    using Result = async_detail::SignalResult<Args...>;
    class Awaiter {
    public:
        Awaiter(Sender *sender, void (Sender::*signal)(Args...)) : m_sender(sender), m_signal(signal) {}

        bool await_ready() const noexcept { return m_sender.isNull(); }
        void await_suspend(std::coroutine_handle<> h)
        {
            // Connections made with the context end with it (and with this awaiter);
            // later emissions before the resumption are ignored.
            m_context = std::make_unique<QObject>();
            QObject *context = m_context.get();
            auto *s = static_cast<Sender *>(m_sender.data());
            QObject::connect(s, m_signal, context, [this, h, context](Args... args) {
                if (m_done)
                    return;
                m_done = true;
                if constexpr (sizeof...(Args) == 0)
                    m_result = true;
                else if constexpr (sizeof...(Args) == 1)
                    m_result.emplace(args...);
                else
                    m_result.emplace(std::make_tuple(args...));
                async_detail::resumeLater(context, h);
            });
            QObject::connect(s, &QObject::destroyed, context, [this, h, context] {
                if (m_done)
                    return;
                m_done = true;
                async_detail::resumeLater(context, h);
            });
        }
        std::optional<Result> await_resume() { return std::move(m_result); }

    private:
        QPointer<QObject> m_sender;
        void (Sender::*m_signal)(Args...);
        std::unique_ptr<QObject> m_context;
        std::optional<Result> m_result;
        bool m_done = false;
    };
    return Awaiter(sender, signal);
}

namespace async_detail {
template <typename T>
struct Value { using type = T; };
template <>
struct Value<void> { using type = std::monostate; };

template <typename T>
Task<typename Value<T>::type> awaitValue(Task<T> &task)
{
    if constexpr (std::is_void_v<T>) {
        co_await task;
        co_return std::monostate{};
    } else {
        co_return co_await task;
    }
}

inline constexpr auto takeValues = [](auto &...parts) { return std::make_tuple(std::move(*parts)...); };

template <std::size_t I, typename Tasks, typename Results>
Task<void> collectAll(Tasks &tasks, Results &results, std::exception_ptr &failure)
{
    if constexpr (I < std::tuple_size_v<Tasks>) {
        try {
            std::get<I>(results) = co_await awaitValue(std::get<I>(tasks));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        co_await collectAll<I + 1>(tasks, results, failure);
    }
    co_return;
}
} // namespace async_detail

// "Concurrently, wait for all": the tasks are already running (eager), so this
// only waits for each; results come back in order, std::monostate for void.
// An exception of any task reaches the awaiter once all have finished.
template <typename... T>
Task<std::tuple<typename async_detail::Value<T>::type...>> whenAll(Task<T>... tasks)
{
    std::tuple<Task<T>...> all{std::move(tasks)...};
    std::tuple<std::optional<typename async_detail::Value<T>::type>...> results;
    std::exception_ptr failure;
    co_await async_detail::collectAll<0>(all, results, failure);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::apply(async_detail::takeValues, results);
}
