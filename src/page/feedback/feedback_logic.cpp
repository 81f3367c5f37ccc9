/*
 * Runs the feedback screen. onReady prefills the reply address. submit checks the form, names a
 * log package from the current local time, and sends the report and the log upload together. The
 * success dialog appears only when both succeed, and closing it goes back one page. Otherwise the
 * message of the first failing response is toasted.
 */
#include "page/feedback/feedback_logic.h"

#include "app_config.h"
#include "common/async.h"
#include "common/local_time.h"
#include "internationalization/message.h"
#include "network/request/report_api.h"
#include "session/user_utils.h"
#include "tools/clipboard.h"
#include "tools/dialog_utils.h"
#include "tools/log_utils.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"
#include "tools/validation.h"

#include <QPointer>
#include <ctime>

FeedbackLogic::FeedbackLogic(QObject *parent) : QObject(parent), m_state(new FeedbackState(this)) {}

void FeedbackLogic::onReady()
{
    // A copy of the user; with no user or no e-mail, the field is cleared.
    const auto user = UserUtils::userModule().value();
    m_state->emailController = user && user->email ? *user->email : QString();
}

bool FeedbackLogic::verify()
{
    // Shows the keyed message and returns false, so each check ends verify in one line.
    const auto fail = [](const char *key) {
        ToastUtils::show(Messages::tr(QString::fromLatin1(key)));
        return false;
    };
    if (m_state->contentController().isEmpty())
        return fail("feedbackContentEmpty");
    if (m_state->emailController().isEmpty())
        return fail("emailEmpty");
    if (!Validation::isEmail(m_state->emailController()))
        return fail("emailInvalid");
    return true;
}

void FeedbackLogic::submitTapped() { submit().detach(); }

Task<void> FeedbackLogic::submit()
{
    if (!verify())
        co_return;
    QPointer<FeedbackLogic> self(this);
    DialogUtils::showLoading();
    // Both requests get this same name.
    const QString name = LogUtils::packageName(LocalTime::of(std::time(nullptr)));
    // Both at once; each answers with a response and never throws.
    auto [report, upload] = co_await whenAll(feedback(name), reportLogs(name));
    DialogUtils::dismissDialog(QStringLiteral("feedback submit"));
    // The dialog is closed even if the controller is gone; the success path needs the controller
    // alive.
    if (!self)
        co_return;
    if (report.isSuccess() && upload.isSuccess()) {
        self->submitSuccess();
        co_return;
    }
    // The report's failure is shown first; the upload's failure is shown only when the report
    // succeeded.
    const NetResponse &failed = report.isSuccess() ? upload : report;
    ToastUtils::show(failed.messageOr(QStringLiteral("error")));
}

Task<NetResponse> FeedbackLogic::feedback(QString logName)
{
    // Reads the fields when the request starts, after verify has passed.
    co_return co_await ReportApi::instance().feedback(m_state->emailController(), m_state->contentController(), logName);
}

Task<NetResponse> FeedbackLogic::reportLogs(QString logName)
{
    co_return co_await ReportApi::instance().reportLogs(logName);
}

void FeedbackLogic::submitSuccess()
{
    QPointer<FeedbackLogic> self(this);
    // The close callback goes back only while the controller still exists.
    DialogUtils::showInfoDialog(Messages::tr(QStringLiteral("submitSuccess")), QString(), successIcon, true, [self] {
        if (self)
            Navigator::instance().back();
    });
}

void FeedbackLogic::copyEmail()
{
    Clipboard::instance().setText(AppConfig::instance().environment().supportEmail);
    ToastUtils::show(Messages::tr(QStringLiteral("emailCopied")));
}

QString FeedbackLogic::emailUsText() const
{
    return Messages::tr(QStringLiteral("feedBackEmailUs"), {AppConfig::instance().environment().supportEmail});
}
