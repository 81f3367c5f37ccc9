#include "session/websocket_utils.h"

#include "global/global_state.h"
#include "network/net_url.h"
#include "platform/platform.h"
#include "session/user_utils.h"
#include "tools/device_utils.h"
#include "tools/logger/logger_manager.h"

#include <QUrl>

namespace {
// Kept as they are besides the unreserved characters: what an e-mail address
// or device id ordinarily holds and a query value may carry unchanged. "+",
// "&", "=", "#", "%", blanks and non-ASCII text are encoded.
const QByteArray kKeptInQuery = "@!$'()*,;:";

QString queryPart(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, kKeptInQuery));
}
} // namespace

QString WebsocketUtils::userIdsValue(const UserInfoResponseData &user, const QString &deviceId)
{
    const QStringList parts{queryPart(user.email.value_or(QString())),
                            QString::number(user.companyID.value_or(-1)),
                            QString::number(user.groupID.value_or(-1)), queryPart(deviceId)};
    return parts.join(QLatin1Char('_'));
}

WebsocketHeaders WebsocketUtils::currentHeaders()
{
    const auto &user = UserUtils::userModule().value();
    const QString uuid = user && user->uuid ? *user->uuid : QString();
    return {{"x-token", UserUtils::getToken().toUtf8()}, {"x-user-id", uuid.toUtf8()}};
}

Task<void> WebsocketUtils::connect()
{
    if (Platform::isAndroid() || Platform::isIOS())
        co_return;
    const QString deviceId = co_await DeviceUtils::getDeviceId();
    // The session may have ended while the device id was read.
    const auto &user = UserUtils::userModule().value();
    if (!GlobalState::instance().isSignIn() || !user)
        co_return;
    const QString url = NetUrl::baseWsUrl() + QStringLiteral("?userIds=") + userIdsValue(*user, deviceId);
    WebsocketManager::instance().connect(url, &WebsocketUtils::currentHeaders, &WebsocketUtils::_onReceive);
}

void WebsocketUtils::dispose() { WebsocketManager::instance().dispose(); }

void WebsocketUtils::sendMessage(const QString &text) { WebsocketManager::instance().sendMessage(text); }

bool WebsocketUtils::containsCode(const QString &text, int code)
{
    // A plain scan: every message is checked, and a pattern would be compiled each time.
    // Digits right before or after the code make it part of another number.
    const QString digits = QString::number(code);
    const auto isDigit = [&](qsizetype at) { return text.at(at) >= u'0' && text.at(at) <= u'9'; };
    for (qsizetype at = text.indexOf(digits); at >= 0; at = text.indexOf(digits, at + 1)) {
        const qsizetype end = at + digits.size();
        if ((at == 0 || !isDigit(at - 1)) && (end == text.size() || !isDigit(end)))
            return true;
    }
    return false;
}

void WebsocketUtils::_onReceive(const WebsocketMessage &message)
{
    if (!message.isText) {
        writeOperationLog(QStringLiteral("接收到消息----[%1 bytes]").arg(message.binary.size()));
        return;
    }
    writeOperationLog(QStringLiteral("接收到消息----") + message.text);
    if (containsCode(message.text, offlineAckCode)) {
        writeOperationLog(QStringLiteral("接收到离线") + QString::number(offlineAckCode));
        writeOperationLog(QStringLiteral("websocket_发送离线确认code"));
        // Before the state change: the sign-out it starts closes the channel.
        sendMessage(QStringLiteral("{\"code\":%1}").arg(ackCode));
        GlobalState::instance().signState = SignState::offLine();
    }
    if (containsCode(message.text, offlineCode)) {
        writeOperationLog(QStringLiteral("接收到离线") + QString::number(offlineCode));
        GlobalState::instance().signState = SignState::offLine();
    }
}
