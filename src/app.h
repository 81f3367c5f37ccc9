#pragma once
#include "common/task.h"

#include <QObject>

// The root of the user interface: a white placeholder until beforeInit has
// finished, then the application on route "/main".
class MyAppPrepare : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    static MyAppPrepare &instance();

    bool ready() const { return m_ready; }

    // Starts beforeInit; `ready` turns true (and "show main view" is logged)
    // when it yields true.
    void build();
    Task<bool> beforeInit();

    void resetForTesting() { m_ready = false; }

signals:
    void readyChanged();

private:
    bool m_ready = false;
};
