#pragma once
#include "common/task.h"
#include "network/net_response.h"
#include "page/feedback/feedback_state.h"

#include <QObject>

// Controller of the feedback screen: checks the form, sends the report and
// the packed logs together, and copies the support address.
class FeedbackLogic : public QObject {
    Q_OBJECT

public:
    static inline const QString successIcon = QStringLiteral("assets/images/icon_success.png");

    explicit FeedbackLogic(QObject *parent = nullptr);

    FeedbackState &state() { return *m_state; }

    // Fills the reply address with the signed-in user's e-mail.
    Q_INVOKABLE void onReady();
    // First failure wins, with its toast.
    Q_INVOKABLE bool verify();
    Q_INVOKABLE void submitTapped();
    Task<void> submit();
    Task<NetResponse> feedback(QString logName);
    Task<NetResponse> reportLogs(QString logName);
    void submitSuccess();
    Q_INVOKABLE void copyEmail();
    // "feedBackEmailUs" with the support address, for the line at the foot.
    Q_INVOKABLE QString emailUsText() const;

private:
    FeedbackState *m_state;
};
