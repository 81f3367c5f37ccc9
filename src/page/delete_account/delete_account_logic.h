#pragma once
#include "common/task.h"
#include "page/delete_account/delete_account_state.h"

#include <QObject>

// Controller of the delete-account screen. A deleted account ends the session.
class DeleteAccountLogic : public QObject {
    Q_OBJECT

public:
    explicit DeleteAccountLogic(QObject *parent = nullptr);

    DeleteAccountState &state() { return *m_state; }

    Q_INVOKABLE void toggleAgree();
    Task<void> deleteAccount();
    Q_INVOKABLE void tapDelete();
    // Touches global objects only: the sign-out it starts closes this page.
    static void deleteFinish();

private:
    DeleteAccountState *m_state;
};
