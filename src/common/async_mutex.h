#pragma once
// One-at-a-time for coroutines of the UI thread: `auto guard = co_await
// mutex.lock();` waits until no other holder is left, in arrival order. The
// guard unlocks when it goes out of scope, even after the mutex's owner is
// gone (the queue is shared with the guards). A waiter whose frame is
// destroyed (application shutdown) leaves the queue.

#include "common/async.h"

#include <deque>
#include <memory>

class AsyncMutex {
    struct Waiter {
        std::coroutine_handle<> handle;
        QObject *context;
    };
    struct State {
        bool locked = false;
        std::deque<Waiter *> waiters;

        void unlock()
        {
            if (waiters.empty()) {
                locked = false;
                return;
            }
            // The lock passes straight to the next waiter, resumed on a later turn.
            Waiter *next = waiters.front();
            waiters.pop_front();
            async_detail::resumeLater(next->context, next->handle);
        }
    };

public:
    class Guard {
    public:
        explicit Guard(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        Guard(Guard &&other) noexcept = default;
        Guard &operator=(Guard &&) = delete;
        ~Guard()
        {
            if (m_state)
                m_state->unlock();
        }

    private:
        std::shared_ptr<State> m_state;
    };

    class LockAwaiter {
    public:
        explicit LockAwaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        LockAwaiter(LockAwaiter &&) = delete;
        ~LockAwaiter() { std::erase(m_state->waiters, &m_waiter); }
        bool await_ready()
        {
            if (m_state->locked)
                return false;
            m_state->locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h)
        {
            m_context = std::make_unique<QObject>();
            m_waiter = Waiter{h, m_context.get()};
            m_state->waiters.push_back(&m_waiter);
        }
        Guard await_resume() { return Guard(m_state); }

    private:
        std::shared_ptr<State> m_state;
        Waiter m_waiter{};
        std::unique_ptr<QObject> m_context;
    };

    LockAwaiter lock() { return LockAwaiter(m_state); }
    bool isLocked() const { return m_state->locked; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
