#pragma once
#include "common/task.h"

#include <QObject>

// Controller of the main screen.
class MainLogic : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signStateChanged)

public:
    explicit MainLogic(QObject *parent = nullptr);
    ~MainLogic() override;

    bool signedIn() const;

    // Runs the second-stage start once the screen is first shown.
    Q_INVOKABLE void onReady();

signals:
    void signStateChanged();

private:
    int m_listener = 0;
    bool m_readyDone = false;
};
