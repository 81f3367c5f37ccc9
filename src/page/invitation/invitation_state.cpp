/*
 * Exposes fields of the global invitation record to the view. Each getter re-reads the record, and
 * one subscription turns every change of that record into changed, which refreshes all four
 * properties at once.
 */
#include "page/invitation/invitation_state.h"

#include "global/global_state.h"

namespace {
const std::optional<InviteRegisterResponseData> &record() { return GlobalState::instance().inviteInfo(); }
} // namespace

InvitationState::InvitationState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(GlobalState::instance().inviteInfo, this, &InvitationState::changed));
}

QString InvitationState::rewardPerInvite() const
{
    // The " " placeholder covers a missing record or missing gift hours; otherwise 72 hours, for
    // example, gives "3".
    if (!record() || !record()->inviteGiftHour)
        return QStringLiteral(" ");
    return QString::number(*record()->inviteGiftHour / 24);
}

qint64 InvitationState::inviteSuccessNum() const { return record() ? record()->inviteSuccessNum.value_or(0) : 0; }

qint64 InvitationState::rewardDays() const { return record() ? record()->rewardDays.value_or(0) : 0; }

QString InvitationState::inviteUrl() const
{
    return record() ? record()->inviteRegisterUrl.value_or(QString()) : QString();
}
