/*
 * Reads the operation log on a worker thread into LogState, reads it again after clearing, and
 * copies the lines it holds.
 */
#include "page/log/log_logic.h"

#include "common/thread_utils.h"
#include "tools/clipboard.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"

#include <QPointer>

LogLogic::LogLogic(QObject *parent) : QObject(parent), m_state(new LogState(this)) {}

void LogLogic::onReady() { readLogs().detach(); }

Task<void> LogLogic::readLogs()
{
    QPointer<LogLogic> self(this);
    const OperationPrinter *printer = LoggerManager::instance().operationPrinter();
    if (!printer) {
        m_state->lines = QStringList();
        co_return;
    }
    // The printer is copied into the lambda, so the worker thread reads from its own copy; the
    // lines are stored only if this object still exists.
    auto read = [printer = *printer] { return printer.readLogsAsLines(); };
    const QStringList lines = co_await ThreadUtils::run(std::move(read));
    if (self)
        self->m_state->lines = lines;
}

void LogLogic::clear() { clearLogs().detach(); }

Task<void> LogLogic::clearLogs()
{
    QPointer<LogLogic> self(this);
    LoggerManager::instance().clearOperationLogs();
    if (self)
        co_await self->readLogs();
}

void LogLogic::copy()
{
    // Copies the lines already read, not the file as it is now.
    Clipboard::instance().setText(m_state->lines().join(QLatin1Char('\n')));
    ToastUtils::show(QStringLiteral("copy success"));
}
