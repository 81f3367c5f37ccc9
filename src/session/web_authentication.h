#pragma once
#include "common/task.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// How a browser sign-in attempt failed. `code` is "CANCELED" when the user
// dismissed it or nobody answered in time; the text then contains
// "User canceled login", which is what the sign-in flow looks for.
class WebAuthenticationError : public std::runtime_error {
public:
    WebAuthenticationError(const QString &code, const QString &message);
    QString code() const { return m_code; }

    static WebAuthenticationError canceled();
    // An attempt ended because a newer one started.
    static WebAuthenticationError replaced();

private:
    QString m_code;
};

// The two values a sign-in callback carries. Both must be present and
// non-empty; the values are taken percent-decoded and otherwise byte for
// byte ("+" stays "+", it is not a form-encoded blank here).
struct CallbackParameters {
    QString token;
    QString type;

    static std::optional<CallbackParameters> from(const QUrl &url);
};

// Shows the service's sign-in page in the system browser and completes with
// the callback URL the page sent the browser to. One implementation per kind
// of platform: the loopback callback server on Windows, the client's own URL
// scheme elsewhere; tests install a fake.
class WebAuthentication {
public:
    virtual ~WebAuthentication() = default;

    // Opens `url` and completes with the full text of the callback URL, or
    // fails with WebAuthenticationError. A new attempt ends an earlier one.
    virtual Task<QString> authenticate(QString url, QString callbackUrlScheme) = 0;

    // The component of the running platform, or the one a test installed.
    static WebAuthentication &current();
    // Tests: use `component` from now on (nullptr: the platform's own again).
    static void install(std::shared_ptr<WebAuthentication> component);

    // Opens a URL in the system's default browser; false when none opened.
    // Tests replace it and play the browser themselves.
    static std::function<bool(const QUrl &)> &openBrowser();
    static void resetOpenBrowser();

    // `url` without its query and fragment: callback URLs carry a token, and
    // no token may reach a log in the clear.
    static QString withoutQuery(const QString &url);
};

// One attempt waiting for its callback. The waiting coroutine awaits `ended`;
// the attempt object may go away at any time, which the waiter reads as a
// cancellation.
class PendingCallback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Ends the attempt once; later calls are ignored.
    void succeed(const QString &url);
    void fail(const QString &code, const QString &message);
    bool hasEnded() const { return m_ended; }

    // Waits for the end: the callback URL, or the failure thrown.
    static Task<QString> wait(PendingCallback *attempt);

Q_SIGNALS:
    void ended(QString url, QString errorCode, QString errorMessage);

private:
    bool m_ended = false;
    QString m_url;
    QString m_code;
    QString m_message;
};
