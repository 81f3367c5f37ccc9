#pragma once
// Observable<T>: a value with listeners that run synchronously, in the order
// they were registered. An assignment notifies when the value changes, and
// also on the very first assignment after creation even if the value is
// equal; refresh() always notifies (used after changing a held record in place).
//
// Re-entry is safe:
// - a listener removed during a notification does not run afterwards;
// - a change made by a listener is delivered in a new round after the
//   current one, so every listener's last call carries the current value.
//
// listen() hands back a Subscription, which unsubscribes when it is destroyed
// (and may outlive the observable).

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace observable_detail {
struct ListenerTable {
    struct Entry {
        int id;
        std::shared_ptr<bool> active; // false once removed
        std::function<void(const void *)> call;
    };
    std::vector<Entry> entries;
    int nextId = 0;

    void remove(int id)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->id == id) {
                *it->active = false;
                entries.erase(it);
                return;
            }
        }
    }
};
} // namespace observable_detail

// Owning handle of one listener registration.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<observable_detail::ListenerTable> table, int id) : m_table(std::move(table)), m_id(id) {}
    Subscription(Subscription &&other) noexcept : m_table(std::move(other.m_table)), m_id(std::exchange(other.m_id, 0)) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_table = std::move(other.m_table);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto table = m_table.lock())
            table->remove(m_id);
        m_table.reset();
        m_id = 0;
    }
    bool isActive() const { return !m_table.expired() && m_id != 0; }

private:
    std::weak_ptr<observable_detail::ListenerTable> m_table;
    int m_id = 0;
};

template <typename T>
class Observable {
public:
    using Listener = std::function<void(const T &)>;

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

    // Back to a holder that was never assigned, without notifying (test isolation).
    void resetForTesting(T v)
    {
        m_value = std::move(v);
        m_assigned = false;
    }

    Subscription listen(Listener listener)
    {
        const int id = ++m_listeners->nextId;
        m_listeners->entries.push_back({id, std::make_shared<bool>(true),
                                        [fn = std::move(listener)](const void *v) { fn(*static_cast<const T *>(v)); }});
        return Subscription(m_listeners, id);
    }

private:
    void notify()
    {
        if (m_notifying) {
            m_pending = true; // delivered after the current round
            return;
        }
        // The table and this observable may die inside a listener (its owner
        // closed); keep the table alive and stop when the observable is gone.
        const std::shared_ptr<observable_detail::ListenerTable> table = m_listeners;
        const std::weak_ptr<bool> alive = m_alive;
        m_notifying = true;
        do {
            m_pending = false;
            const auto round = table->entries; // listeners added now wait for the next round
            const T current = m_value;
            for (const auto &entry : round) {
                if (!*entry.active)
                    continue;
                entry.call(&current);
                if (alive.expired())
                    return;
            }
        } while (m_pending);
        m_notifying = false;
    }

    T m_value{};
    bool m_assigned = false;
    bool m_notifying = false;
    bool m_pending = false;
    std::shared_ptr<observable_detail::ListenerTable> m_listeners = std::make_shared<observable_detail::ListenerTable>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Calls `signal` on `receiver` whenever `observable` notifies: how a state
// object turns an observable into a Qt property's NOTIFY signal.
template <typename T, typename Receiver>
Subscription notifySignal(Observable<T> &observable, Receiver *receiver, void (Receiver::*signal)())
{
    return observable.listen([receiver, signal](const T &) { (receiver->*signal)(); });
}
