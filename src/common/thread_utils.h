#pragma once
// Blocking work (system calls, waiting on a process) off the UI thread.
//
// `co_await ThreadUtils::run(work)` runs `work` on a worker thread and
// resumes the awaiting coroutine on the UI thread with its result (or its
// exception). The work gets copies, answers with values and never touches
// objects of the UI thread. Lines for the operation log travel back inside
// the answer (see `WorkerLog`): the log belongs to the UI thread.
//
// When the awaiting frame is destroyed first (application shutdown), the
// work still finishes on its thread and its answer is dropped; the worker
// pool is drained when the application object goes away.

#include "common/task.h"
#include "common/worker_log.h"

#include <QMetaObject>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class QThreadPool;


namespace ThreadUtils {

QThreadPool &pool();
// Starts `job` on a worker thread of the pool.
void start(std::function<void()> job);

namespace detail {
template <typename R>
struct Shared {
    std::mutex mutex;
    QObject *context = nullptr; // lives on the UI thread; null once the awaiter is gone
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
    std::exception_ptr failure;
};
} // namespace detail

template <typename F>
auto run(F work)
{
    using R = std::invoke_result_t<F &>;
    class Awaiter {
    public:
        explicit Awaiter(F work) : m_work(std::move(work)), m_shared(std::make_shared<detail::Shared<R>>()) {}
        Awaiter(Awaiter &&) = default;
        ~Awaiter()
        {
            if (!m_context)
                return;
            std::lock_guard lock(m_shared->mutex);
            m_shared->context = nullptr;
            m_context.reset(); // a resumption already queued is dropped with it
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h)
        {
            m_context = std::make_unique<QObject>();
            m_shared->context = m_context.get();
            auto body = [shared = m_shared, work = std::make_shared<F>(std::move(m_work)), h] {
                try {
                    if constexpr (std::is_void_v<R>) {
                        (*work)();
                        shared->result = true;
                    } else {
                        shared->result.emplace((*work)());
                    }
                } catch (...) {
                    shared->failure = std::current_exception();
                }
                std::lock_guard lock(shared->mutex);
                if (shared->context)
                    QMetaObject::invokeMethod(shared->context, [h] { h.resume(); }, Qt::QueuedConnection);
            };
            ThreadUtils::start(std::move(body));
        }
        R await_resume()
        {
            if (m_shared->failure)
                std::rethrow_exception(m_shared->failure);
            if constexpr (!std::is_void_v<R>)
                return std::move(*m_shared->result);
        }

    private:
        F m_work;
        std::shared_ptr<detail::Shared<R>> m_shared;
        std::unique_ptr<QObject> m_context;
    };
    return Awaiter(std::move(work));
}

} // namespace ThreadUtils
