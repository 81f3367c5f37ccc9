/*
 * Fetches the invitation description when the screen opens and writes it into the global
 * invitation record. The screen shows it through InvitationState, which watches that record, not
 * through this object. Copying the link and opening the rules page are one-shot actions.
 */
#include "page/invitation/invitation_logic.h"

#include "global/global_state.h"
#include "internationalization/message.h"
#include "module/invite_register_response_entity.h"
#include "network/request/base_client_user_api.h"
#include "tools/clipboard.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"
#include "tools/url_launcher.h"

InvitationLogic::InvitationLogic(QObject *parent) : QObject(parent), m_state(new InvitationState(this)) {}

void InvitationLogic::onReady() { getInviteRegisterDesc().detach(); }

Task<void> InvitationLogic::getInviteRegisterDesc()
{
    const NetResponse response = co_await BaseClientUserApi::instance().getInviteDesc();
    // A failed request shows the service's message, or "error", and leaves the record as it was.
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    // The answer may arrive after a sign-out: it belongs to nobody then.
    if (!GlobalState::instance().isSignIn())
        co_return;
    try {
        // Missing data parses as an empty Json. A parse failure is logged and toasted, and the old
        // record stays because the assignment never happens.
        GlobalState::instance().inviteInfo = InviteRegisterResponseEntity::fromJson(response.data.value_or(Json())).data;
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("invite description unreadable: ") + QString::fromUtf8(e.what()));
        ToastUtils::show(QStringLiteral("error"));
    }
}

void InvitationLogic::copyUrl()
{
    const QString url = m_state->inviteUrl();
    // Empty when there is no record or the record has no link; the clipboard is then left as it
    // was.
    if (url.isEmpty()) {
        ToastUtils::show(Messages::tr(QStringLiteral("inviteUrlCopyError")));
        return;
    }
    Clipboard::instance().setText(url);
    ToastUtils::show(Messages::tr(QStringLiteral("inviteUrlCopied")));
}

void InvitationLogic::openRules() { UrlLauncher::openWebsitePage(QStringLiteral("public/rule.html")); }
