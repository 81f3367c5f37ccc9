#pragma once
// Waiting, without blocking the UI thread, for a QProcess to leave its
// starting state or to end: `co_await processStarted(p, ms)` and
// `co_await processEnded(p, ms)` resume on the process's own state change
// or when the time is up, and answer whether it happened. Like the other
// awaiters, the resumption is a queued call and the awaiter owns the timer
// and connections that would resume it.

#include "common/async.h"

#include <QProcess>

class ProcessStateAwaiter {
public:
    enum class Goal { started, ended };

    ProcessStateAwaiter(QProcess *process, Goal goal, int ms) : m_process(process), m_goal(goal), m_ms(ms) {}

    bool await_ready() const { return reached(); }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_context = std::make_unique<QObject>();
        QObject *context = m_context.get();
        const auto finish = [this, h, context] {
            if (m_done)
                return;
            m_done = true;
            async_detail::resumeLater(context, h);
        };
        if (!m_process) {
            finish();
            return;
        }
        QObject::connect(m_process.data(), &QProcess::stateChanged, context, [this, finish] {
            if (reached())
                finish();
        });
        QObject::connect(m_process.data(), &QObject::destroyed, context, finish);
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, context, finish);
        m_timer->start(m_ms);
    }
    bool await_resume() const { return reached(); }

private:
    bool reached() const
    {
        if (!m_process)
            return m_goal == Goal::ended;
        const QProcess::ProcessState state = m_process->state();
        return m_goal == Goal::started ? state != QProcess::Starting : state == QProcess::NotRunning;
    }

    QPointer<QProcess> m_process;
    Goal m_goal;
    int m_ms;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QTimer> m_timer;
    bool m_done = false;
};

// Whether the process left QProcess::Starting (running, or failed) within `ms`.
inline ProcessStateAwaiter processStarted(QProcess *process, int ms)
{
    return ProcessStateAwaiter(process, ProcessStateAwaiter::Goal::started, ms);
}
// Whether the process ended within `ms`.
inline ProcessStateAwaiter processEnded(QProcess *process, int ms)
{
    return ProcessStateAwaiter(process, ProcessStateAwaiter::Goal::ended, ms);
}
