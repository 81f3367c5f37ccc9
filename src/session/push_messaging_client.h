#pragma once
// The platform vendor's push-messaging client as the client uses it. The
// phone builds install the one of their platform; tests install a fake.

#include "common/task.h"

#include <QString>

#include <functional>
#include <optional>

// A pushed message; only a notification's text body is ever read.
struct PushMessage {
    std::optional<QString> notificationBody;
};

enum class PushPermission { authorized, provisional, denied };

// A registration token, or the text of the error that kept it back.
struct PushTokenResult {
    std::optional<QString> token;
    QString error;
};

class PushMessagingClient {
public:
    using MessageHandler = std::function<void(const PushMessage &)>;

    virtual ~PushMessagingClient() = default;

    // iOS: the messaging service's own permission request.
    virtual Task<PushPermission> requestPermission() = 0;
    // Android: the system's notification permission; true when granted.
    virtual Task<bool> requestSystemNotificationPermission() = 0;
    // Android: the system settings page of the app.
    virtual void openNotificationSettings() = 0;

    virtual Task<PushTokenResult> getToken() = 0;

    // Messages that arrive while the client is in the foreground.
    virtual void setForegroundMessageHandler(MessageHandler handler) = 0;
    // Notifications tapped while the client ran in the background.
    virtual void setOpenedMessageHandler(MessageHandler handler) = 0;
    // The notification whose tap launched the client, if any.
    virtual Task<std::optional<PushMessage>> getInitialMessage() = 0;
};
