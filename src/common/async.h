#pragma once
// Awaitables for the event loop: a timer delay, a Qt signal, and whenAll.
// Every resumption happens from the Qt event loop of the main thread.

#include "common/task.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>

// Suspends the awaiting coroutine for `ms` milliseconds (0 = next loop turn).
struct DelayAwaiter {
    int ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        QTimer::singleShot(ms, Qt::PreciseTimer, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

inline DelayAwaiter delay(int ms) { return DelayAwaiter{ms}; }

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
    struct Awaiter {
        QPointer<QObject> sender;
        void (Sender::*signal)(Args...);
        std::optional<Result> result;
        QMetaObject::Connection fired;
        QMetaObject::Connection gone;

        bool await_ready() const noexcept { return sender.isNull(); }
        void await_suspend(std::coroutine_handle<> h)
        {
            auto *s = static_cast<Sender *>(sender.data());
            fired = QObject::connect(s, signal, s, [this, h](Args... args) {
                QObject::disconnect(fired);
                QObject::disconnect(gone);
                if constexpr (sizeof...(Args) == 0)
                    result = true;
                else if constexpr (sizeof...(Args) == 1)
                    result.emplace(args...);
                else
                    result.emplace(std::make_tuple(args...));
                h.resume();
            });
            gone = QObject::connect(s, &QObject::destroyed, [this, h] {
                QObject::disconnect(fired);
                QObject::disconnect(gone);
                h.resume();
            });
        }
        std::optional<Result> await_resume() { return std::move(result); }
    };
    return Awaiter{QPointer<QObject>(sender), signal, std::nullopt, {}, {}};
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
    auto values = std::apply(async_detail::takeValues, results);
    co_return values;
}
