#pragma once
#include "common/task.h"
#include "page/log/log_state.h"

#include <QObject>

// Controller of the log viewer ("/log"): reads the operation log, copies it
// to the clipboard and empties it.
class LogLogic : public QObject {
    Q_OBJECT

public:
    explicit LogLogic(QObject *parent = nullptr);

    LogState &state() { return *m_state; }

    Q_INVOKABLE void onReady();
    // The lines of the file, read off the UI thread (a full log is 30 MB).
    Task<void> readLogs();
    Q_INVOKABLE void clear();
    Task<void> clearLogs();
    // All lines joined by "\n" onto the clipboard, then the toast "copy success".
    Q_INVOKABLE void copy();

private:
    LogState *m_state;
};
