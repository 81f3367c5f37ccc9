#pragma once
// Push notifications on the phones: registration with the platform's
// messaging service (its token goes to the service at sign-in), foreground
// messages as toasts, tapped notifications opening the invitation screen.
// Desktops (Windows, macOS, Linux) have none.

#include "common/task.h"
#include "session/push_messaging_client.h"

#include <QString>

#include <memory>
#include <optional>

class PushUtils {
public:
    static constexpr int foregroundToastMs = 4000;

    static PushUtils &instance();

    // The platform's messaging client; without one there is nothing to set up.
    void setMessagingClient(std::unique_ptr<PushMessagingClient> client);

    // Start-up set-up. Returns once the message handlers are in place: the
    // permission request, which waits for the user, and the token run on.
    Task<void> init();
    // The token held, else a new request (a failure is logged, not retried).
    Task<std::optional<QString>> getToken();
    std::optional<QString> token() const { return m_token; }

    // A tapped notification: the invitation screen, for a signed-in user only.
    static void handleMessage(const PushMessage &message);
    // The token as it may appear in the log.
    static QString maskToken(const QString &token);

    void resetForTesting();

private:
    PushUtils() = default;
    Task<void> _askPermission();
    Task<void> _openLaunchNotification();
    static void _onForegroundMessage(const PushMessage &message);

    std::unique_ptr<PushMessagingClient> m_client;
    // Changes with the client: an answer of a replaced client is not used.
    quint64 m_clientGeneration = 0;
    std::optional<QString> m_token;
};
