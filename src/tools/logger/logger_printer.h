#pragma once
#include <QHash>
#include <QString>

enum class LogLevel { verbose, debug, info, warning, error, wtf };

// A printer bound to one file that is emptied once it grows above maxSize.
class LoggerPrinter {
public:
    LoggerPrinter(QString filePath, qint64 maxSize);
    virtual ~LoggerPrinter() = default;

    const QString &filePath() const { return m_filePath; }
    qint64 maxSize() const { return m_maxSize; }
    QString label(LogLevel level) const { return m_labels.value(level); }

    // Makes sure the file exists (with its parent directories) and empties it
    // when it is longer than maxSize.
    void clearFileLarger() const;

private:
    QString m_filePath;
    qint64 m_maxSize;
    QHash<LogLevel, QString> m_labels;
};
