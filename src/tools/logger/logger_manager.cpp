/*
 * Routes operation-log entries to one OperationPrinter that writes to the operation log file. The
 * printer is created on first use, only on the application's main thread and only once the
 * configuration directory is ready. Before that, and on any other thread, every write and clear
 * does nothing and reads return empty. Native code reaches the log through writeNativeLogCall,
 * which checks the fields of a variant map before the entry is formatted.
 */
#include "tools/logger/logger_manager.h"

#include "config/path_constant.h"
#include "tools/encrypt_utils.h"

#include <QThread>
#include <QCoreApplication>
#include <QVariantMap>

LoggerManager &LoggerManager::instance()
{
    static LoggerManager manager;
    return manager;
}

const OperationPrinter *LoggerManager::operationPrinter()
{
    // Workers have no configuration directory of their own: their entries are dropped.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    // While the directory is not ready this returns nullptr and later calls try again; once
    // created, the printer is kept until resetForTesting.
    if (!m_printer && PathConstant::configDirReady())
        m_printer = std::make_unique<OperationPrinter>(PathConstant::operationLogPath());
    return m_printer.get();
}

void LoggerManager::writeOperationLog(const QString &message, LogLevel level, bool needEncrypt)
{
    const OperationPrinter *printer = operationPrinter();
    if (!printer)
        return;
    QString text = message;
    if (needEncrypt)
        text = QStringLiteral("##Begin##") + EncryptUtils::aesEncrypt(message) + QStringLiteral("##End##");
    printer->writeLog(text, level);
}

void LoggerManager::writeOperationLogNative(const QString &message, const QString &fileName,
                                            const QString &functionName, const QString &levelText, qint64 lineNumber)
{
    const OperationPrinter *printer = operationPrinter();
    if (!printer)
        return;
    const QString text = fileName + QLatin1Char('.') + functionName + QLatin1Char(':') + QString::number(lineNumber) +
                         QStringLiteral(" \u2014\u2014 ") + message;
    printer->writeLog(text, handleType(levelText));
}

bool LoggerManager::writeNativeLogCall(const QVariant &arguments)
{
    const QVariantMap map = arguments.toMap();
    const auto isText = [&](const char *key) { return map.contains(key) && map.value(key).typeId() == QMetaType::QString; };
    const QVariant line = map.value("line");
    // Only Int or LongLong values count, so a line number sent as a double or as text gets the
    // call rejected.
    const bool lineIsInteger = line.typeId() == QMetaType::Int || line.typeId() == QMetaType::LongLong;
    // All five fields must be present with these types; otherwise nothing is written, and false
    // goes back to the caller.
    if (!isText("level") || !isText("file") || !isText("function") || !isText("message") || !lineIsInteger)
        return false;
    writeOperationLogNative(map.value("message").toString(), map.value("file").toString(),
                            map.value("function").toString(), map.value("level").toString(), line.toLongLong());
    return true;
}

LogLevel LoggerManager::handleType(const QString &text)
{
    if (text == QLatin1String("verbose"))
        return LogLevel::verbose;
    if (text == QLatin1String("debug"))
        return LogLevel::debug;
    if (text == QLatin1String("warning"))
        return LogLevel::warning;
    if (text == QLatin1String("error"))
        return LogLevel::error;
    if (text == QLatin1String("wtf"))
        return LogLevel::wtf;
    // Any text not matched above, including "info" and unknown names, is logged at info level.
    return LogLevel::info;
}

QStringList LoggerManager::readOperationLogs()
{
    const OperationPrinter *printer = operationPrinter();
    return printer ? printer->readLogsAsLines() : QStringList{};
}

void LoggerManager::clearOperationLogs()
{
    if (const OperationPrinter *printer = operationPrinter())
        printer->clear();
}

// Dropping the printer makes the next call build a new one for the current operation log path.
void LoggerManager::resetForTesting() { m_printer.reset(); }
