#pragma once
// Observable<T>: a value with listeners that run synchronously, in the order
// they were registered. An assignment notifies when the value changes, and
// also on the very first assignment after creation even if the value is
// equal; refresh() always notifies (used after changing a held record in place).

#include <functional>
#include <utility>
#include <vector>

template <typename T>
class Observable {
public:
    using Listener = std::function<void(const T &)>;
    using ListenerId = int;

    Observable() = default;
    explicit Observable(T initial) : m_value(std::move(initial)) {}
    Observable(const Observable &) = delete;
    Observable &operator=(const Observable &) = delete;

    const T &value() const { return m_value; }
    const T &operator()() const { return m_value; }

    void set(T v)
    {
        const bool first = !m_assigned;
        m_assigned = true;
        if (!first && v == m_value)
            return;
        m_value = std::move(v);
        notify();
    }
    Observable &operator=(T v)
    {
        set(std::move(v));
        return *this;
    }

    // Changes the held value in place without notifying; call refresh() after.
    T &mutableValue() { return m_value; }

    void refresh() { notify(); }

    ListenerId listen(Listener listener)
    {
        const ListenerId id = ++m_nextId;
        m_listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void unlisten(ListenerId id)
    {
        std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
    }

private:
    void notify()
    {
        // A listener may add or remove listeners; run the ones present now.
        const auto listeners = m_listeners;
        const T current = m_value;
        for (const auto &entry : listeners)
            entry.second(current);
    }

    T m_value{};
    bool m_assigned = false;
    ListenerId m_nextId = 0;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
};
