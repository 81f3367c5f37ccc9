/*
 * Holds one log file path, its size cap and a text label for each level, and keeps that file
 * present and under the cap before each write.
 */
#include "tools/logger/logger_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LoggerPrinter::LoggerPrinter(QString filePath, qint64 maxSize) : m_filePath(std::move(filePath)), m_maxSize(maxSize)
{
    m_labels = {{LogLevel::verbose, QStringLiteral("VERBOSE")}, {LogLevel::debug, QStringLiteral("DEBUG")},
                {LogLevel::info, QStringLiteral("INFO")},       {LogLevel::warning, QStringLiteral("WARNING")},
                {LogLevel::error, QStringLiteral("ERROR")},     {LogLevel::wtf, QStringLiteral("WTF")}};
}

void LoggerPrinter::clearFileLarger() const
{
    QFileInfo info(m_filePath);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(m_filePath);
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        return;
    }
    // Checked only for a file that already exists; a file of exactly maxSize bytes is kept, and
    // one byte more empties it.
    if (info.size() > m_maxSize) {
        QFile file(m_filePath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
}
