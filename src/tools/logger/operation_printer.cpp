/*
 * Appends timestamped, level-labelled entries to the operation log file, reads the file back as
 * lines and empties it on request. Every write first runs clearFileLarger, so a file already past
 * its cap is emptied before the new entry goes in.
 */
#include "tools/logger/operation_printer.h"

#include "common/date_time_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

void OperationPrinter::writeLog(const QString &message, LogLevel level) const
{
    clearFileLarger();
#ifndef NDEBUG
    std::fprintf(stderr, "log--%s\n", message.toUtf8().constData());
#endif
    // Each entry ends with a blank line: message "a" at info reads back as the line "<time> INFO
    // a" followed by an empty line.
    const QString entry = DateTimeText::iso() + QLatin1Char(' ') + label(level) + QLatin1Char(' ') + message +
                          QStringLiteral("\n\n");
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QDir().mkpath(QFileInfo(filePath()).absolutePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return; // this entry is lost; the next write tries again
    }
    file.write(entry.toUtf8());
}

QStringList OperationPrinter::readLogsAsLines() const
{
    QFile file(filePath());
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(filePath()).absolutePath());
        // Reading a missing file creates it empty along with its directory.
        file.open(QIODevice::WriteOnly);
        return {};
    }
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing line end closes the last line rather than starting another.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    // Strips a trailing carriage return, so files with CRLF line ends read back the same as LF
    // ones.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

void OperationPrinter::clear() const
{
    QFile file(filePath());
    QDir().mkpath(QFileInfo(filePath()).absolutePath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}
