/*
 * Sets up push notifications on Android and iOS through the client installed with
 * setMessagingClient. init registers the foreground and tapped-notification handlers, then starts
 * the permission request, the token request and the launch-notification check as detached tasks.
 * Each task that awaits the client notes m_clientGeneration first and drops the answer if
 * setMessagingClient or resetForTesting changed it in the meantime. A token that arrives is kept
 * in m_token and handed to PushToken. Every tapped notification, whether it launched the client or
 * was tapped in the background, ends in handleMessage.
 */
#include "session/push_utils.h"

#include "global/global_state.h"
#include "platform/platform.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "tools/navigator.h"
#include "tools/push_token.h"
#include "tools/toast_utils.h"

#include <QDebug>

namespace {
const QString kInvitationRoute = QStringLiteral("/invitation");
} // namespace

// A function-local static: built on the first call, then the same object for the whole run.
PushUtils &PushUtils::instance()
{
    static PushUtils utils;
    return utils;
}

void PushUtils::setMessagingClient(std::unique_ptr<PushMessagingClient> client)
{
    m_client = std::move(client);
    // Bumping the generation makes every await still running on the old client discard its answer.
    ++m_clientGeneration;
}

Task<void> PushUtils::init()
{
    // Desktops, or a missing client, leave the handlers unset, so no pushed message reaches the
    // client.
    if (!(Platform::isAndroid() || Platform::isIOS()) || !m_client)
        co_return;
    m_client->setForegroundMessageHandler(&PushUtils::_onForegroundMessage);
    m_client->setOpenedMessageHandler([](const PushMessage &message) {
        writeOperationLog(QStringLiteral("app 在后台，点击通知，就打开邀请页面"));
        handleMessage(message);
    });
    // None of these holds up the start: the permission request waits for the
    // user, and the token is needed only at the next sign-in.
    _askPermission().detach();
    getToken().detach();
    _openLaunchNotification().detach();
}

Task<void> PushUtils::_askPermission()
{
    if (Platform::isIOS()) {
        const PushPermission permission = co_await m_client->requestPermission();
        if (permission == PushPermission::authorized)
            qInfo().noquote() << "User granted permission";
        else if (permission == PushPermission::provisional)
            qInfo().noquote() << "User granted provisional permission";
        else
            qInfo().noquote() << "User declined or has not accepted permission";
        co_return;
    }
    // Android asks once per installation; a refusal is answered with a way to the settings.
    if (LocalStorage::getBool(StorageKey::notificationPermission))
        co_return;
    // When the user grants the permission, the flag is not written, so the next start requests it
    // again.
    const quint64 generation = m_clientGeneration;
    const bool granted = co_await m_client->requestSystemNotificationPermission();
    if (granted || generation != m_clientGeneration)
        co_return;
    DialogUtils::showConfirmDialog(
        [] {},
        [] {
            // The client is looked up when the button is pressed, not captured, so the client
            // installed at that time is used, and nothing happens when there is none.
            if (PushMessagingClient *current = instance().m_client.get())
                current->openNotificationSettings();
        },
        QString(), QStringLiteral("You need to enable the system notification permission to receive messages normally."));
    LocalStorage::setBool(StorageKey::notificationPermission, true);
}

Task<std::optional<QString>> PushUtils::getToken()
{
    // A failed request leaves m_token empty, so a later call asks the client again.
    if (m_token)
        co_return m_token;
    if (!m_client)
        co_return std::nullopt;
    const quint64 generation = m_clientGeneration;
    const PushTokenResult result = co_await m_client->getToken();
    if (generation != m_clientGeneration)
        co_return std::nullopt;
    if (!result.token) {
        writeOperationLog(QStringLiteral("getTokenError: ") + result.error);
        co_return std::nullopt;
    }
    writeOperationLog(QStringLiteral("getToken: ") + maskToken(*result.token));
    m_token = result.token;
    PushToken::set(*result.token);
    co_return m_token;
}

Task<void> PushUtils::_openLaunchNotification()
{
    // Only reached from init, after m_client was checked to be non-null.
    const quint64 generation = m_clientGeneration;
    const std::optional<PushMessage> message = co_await m_client->getInitialMessage();
    if (!message || generation != m_clientGeneration)
        co_return;
    writeOperationLog(QStringLiteral("app 关闭了，点击通知，就打开邀请页面"));
    handleMessage(*message);
}

void PushUtils::_onForegroundMessage(const PushMessage &message)
{
    writeOperationLog(QStringLiteral("Got a message whilst in the foreground!"));
    if (message.notificationBody && !message.notificationBody->isEmpty())
        ToastUtils::show(*message.notificationBody, foregroundToastMs);
}

// The message's content is not read: every tapped notification leads to the same screen.
void PushUtils::handleMessage(const PushMessage &)
{
    // The invitation screen shows the user's own link; nobody signed in has one.
    if (!GlobalState::instance().isSignIn())
        return;
    Navigator &navigator = Navigator::instance();
    // A tap while the invitation screen is already current does not navigate again.
    if (navigator.currentRoute() != kInvitationRoute)
        navigator.toNamed(kInvitationRoute).detach();
}

QString PushUtils::maskToken(const QString &token)
{
    // Enough of both ends to tell two tokens apart in a log, never the token.
    constexpr int shown = 4;
    // A token of 16 characters or fewer is hidden completely. A 20-character token shows its first
    // 4 and last 4 around the six asterisks, so at least 9 characters always stay hidden.
    if (token.size() <= 4 * shown)
        return QStringLiteral("******");
    return token.left(shown) + QStringLiteral("******") + token.right(shown);
}

void PushUtils::resetForTesting()
{
    // The generation bump also makes any request still running on the dropped client discard its
    // answer.
    m_client.reset();
    ++m_clientGeneration;
    m_token.reset();
    PushToken::set(QString());
}
