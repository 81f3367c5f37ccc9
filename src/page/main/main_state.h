#pragma once
#include "common/observable.h"

#include <QObject>
#include <vector>

// State of the main screen: the selected tab (0 home, 1 settings), and
// whether someone is signed in (followed from the global state).
class MainState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndexValue NOTIFY currentIndexChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    explicit MainState(QObject *parent = nullptr);

    Observable<int> currentIndex{0};

    int currentIndexValue() const { return currentIndex(); }
    bool signedIn() const;

signals:
    void currentIndexChanged();
    void signedInChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
