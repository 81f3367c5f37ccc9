#pragma once
// The application side of the push channel: the address and handshake
// headers of the signed-in user, and the reading of what the service pushes.
// The one message acted on is the forced sign-out of this device.

#include "common/task.h"
#include "module/user_info_response_entity.h"
#include "session/websocket_manager.h"

#include <QString>

class WebsocketUtils {
public:
    // A forced sign-out that the service wants acknowledged.
    static constexpr int offlineAckCode = 5010;
    // A forced sign-out without acknowledgement.
    static constexpr int offlineCode = 5030;
    // The value of the acknowledgement.
    static constexpr int ackCode = 5011;

    // Opens the push channel of the signed-in user (nothing on Android and
    // iOS, where native code holds it).
    static Task<void> connect();
    static void dispose();
    static void sendMessage(const QString &text);

    // "<email>_<companyID>_<groupID>_<device id>", each part percent-encoded
    // where a query value needs it; ordinary addresses stay as they are.
    static QString userIdsValue(const UserInfoResponseData &user, const QString &deviceId);
    // The handshake headers "x-token" and "x-user-id" of the current session.
    static WebsocketHeaders currentHeaders();
    // True when `text` holds `code` as a number of its own, not as part of a longer one.
    static bool containsCode(const QString &text, int code);

    static void _onReceive(const WebsocketMessage &message);
};
