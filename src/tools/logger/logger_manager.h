#pragma once
#include "common/worker_log.h"
#include "tools/logger/operation_printer.h"

#include <QStringList>
#include <QVariant>
#include <memory>

// The one entry point every part of the client uses to note what it does in
// the operation log. No operation reports a failure to its caller.
class LoggerManager {
public:
    static LoggerManager &instance();

    void writeOperationLog(const QString &message, LogLevel level = LogLevel::info, bool needEncrypt = false);
    void writeOperationLogNative(const QString &message, const QString &fileName, const QString &functionName,
                                 const QString &levelText, qint64 lineNumber);
    static LogLevel handleType(const QString &text);
    // The "nativeLog" call of native code: a map with the texts "level",
    // "file", "function", "message" and the integer "line"; false when malformed.
    bool writeNativeLogCall(const QVariant &arguments);

    QStringList readOperationLogs();
    void clearOperationLogs();

    // The printer once the configuration directory is known, else null.
    const OperationPrinter *operationPrinter();

    void resetForTesting();

private:
    std::unique_ptr<OperationPrinter> m_printer;
};

// Shorthand used across the client.
inline void writeOperationLog(const QString &message, LogLevel level = LogLevel::info, bool needEncrypt = false)
{
    LoggerManager::instance().writeOperationLog(message, level, needEncrypt);
}

// What a worker noted, once it is back on the UI thread.
inline void writeOperationLog(const WorkerLog &log)
{
    for (const QString &line : log.lines)
        writeOperationLog(line);
}
