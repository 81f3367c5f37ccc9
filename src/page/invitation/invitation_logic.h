#pragma once
#include "common/task.h"
#include "page/invitation/invitation_state.h"

#include <QObject>

// Controller of the invitation screen: fetches the invitation record again
// when the screen opens, copies the link, opens the rules page.
class InvitationLogic : public QObject {
    Q_OBJECT

public:
    explicit InvitationLogic(QObject *parent = nullptr);

    InvitationState &state() { return *m_state; }

    Q_INVOKABLE void onReady();
    Task<void> getInviteRegisterDesc();
    Q_INVOKABLE void copyUrl();
    Q_INVOKABLE void openRules();

private:
    InvitationState *m_state;
};
