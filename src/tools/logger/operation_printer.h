/*
 * Binds the base printer to the operation log with a fixed size cap; writing, reading and clearing
 * all use that one file.
 */
#pragma once
#include "tools/logger/logger_printer.h"

#include <QStringList>

// The printer of the operation log ("operation.txt").
class OperationPrinter : public LoggerPrinter {
public:
    static constexpr qint64 kMaxSize = 30720000;

    explicit OperationPrinter(QString filePath) : LoggerPrinter(std::move(filePath), kMaxSize) {}

    void writeLog(const QString &message, LogLevel level) const;
    QStringList readLogsAsLines() const;
    void clear() const;
};
