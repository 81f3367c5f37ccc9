/*
 * Holds the agreement box as an observable, false at start, exposed to the view as a writable Qt
 * property.
 */
#pragma once
#include "common/observable.h"

#include <QObject>
#include <vector>

// State of the delete-account screen: the agreement box.
class DeleteAccountState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAgree READ isAgreeValue WRITE setIsAgree NOTIFY isAgreeChanged)

public:
    explicit DeleteAccountState(QObject *parent = nullptr);

    Observable<bool> isAgree{false};

    bool isAgreeValue() const { return isAgree(); }
    // The setter writes the observable; its link raises isAgreeChanged.
    void setIsAgree(bool value) { isAgree = value; }

signals:
    void isAgreeChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
