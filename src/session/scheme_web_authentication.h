#pragma once
#include "session/web_authentication.h"

#include <QPointer>

// The web authentication of the platforms whose sign-in page calls the
// client back through its own URL scheme: the page opens in the system
// browser, and the system hands the scheme URL to the client, which passes
// it here (`deliver`). Only the callback of a pending attempt is taken, and
// each attempt takes one; any other scheme URL signs nobody in.
class SchemeWebAuthentication : public WebAuthentication {
public:
    static SchemeWebAuthentication &instance();

    Task<QString> authenticate(QString url, QString callbackUrlScheme) override;

    // A URL of the client's scheme, as the system delivered it. True when it
    // completed the pending attempt; false (and nothing else) otherwise.
    bool deliver(const QString &url);
    bool isPending() const;
    // Ends the pending attempt as dismissed by the user.
    void cancel();

private:
    SchemeWebAuthentication() = default;
    void endPending(const WebAuthenticationError &error);

    QPointer<PendingCallback> m_pending;
    QString m_callbackPrefix; // "<scheme>://auth/callback"
};
