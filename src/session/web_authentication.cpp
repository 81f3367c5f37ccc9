/*
 * Provides the error type, the parsing of callback parameters, the choice of web-authentication
 * component and the one-shot PendingCallback that the components complete. current prefers a
 * component a test installed, then the loopback server on Windows, and otherwise the URL-scheme
 * component. PendingCallback stores its outcome as well as emitting ended, so wait works whether
 * the attempt ended before or after waiting began.
 */
#include "session/web_authentication.h"

#include "common/async.h"
#include "platform/platform.h"
#include "session/login_callback_server.h"
#include "session/scheme_web_authentication.h"

#include <QDesktopServices>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

WebAuthenticationError::WebAuthenticationError(const QString &code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code)
{
}

WebAuthenticationError WebAuthenticationError::canceled()
{
    return WebAuthenticationError(QStringLiteral("CANCELED"), QStringLiteral("User canceled login"));
}

WebAuthenticationError WebAuthenticationError::replaced()
{
    return WebAuthenticationError(QStringLiteral("REPLACED"), QStringLiteral("Sign-in replaced by a newer attempt"));
}

std::optional<CallbackParameters> CallbackParameters::from(const QUrl &url)
{
    // For "?token=a%2Bb+c&type=x", the token becomes "a+b+c": %2B is decoded and the literal '+'
    // is kept.
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    CallbackParameters parameters{query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
                                  query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded)};
    // A missing key yields an empty value, so an absent parameter and an empty one are both
    // rejected.
    if (parameters.token.isEmpty() || parameters.type.isEmpty())
        return std::nullopt;
    return parameters;
}

namespace {
std::shared_ptr<WebAuthentication> &installed()
{
    static std::shared_ptr<WebAuthentication> component;
    return component;
}

bool openInSystemBrowser(const QUrl &url) { return QDesktopServices::openUrl(url); }
} // namespace

WebAuthentication &WebAuthentication::current()
{
    if (installed())
        return *installed();
    if (Platform::isWindows())
        return LoginCallbackServer::instance();
    return SchemeWebAuthentication::instance();
}

void WebAuthentication::install(std::shared_ptr<WebAuthentication> component) { installed() = std::move(component); }

std::function<bool(const QUrl &)> &WebAuthentication::openBrowser()
{
    // Set once; tests assign through the returned reference, and resetOpenBrowser puts the system
    // browser back.
    static std::function<bool(const QUrl &)> open = openInSystemBrowser;
    return open;
}

void WebAuthentication::resetOpenBrowser() { openBrowser() = openInSystemBrowser; }

QString WebAuthentication::withoutQuery(const QString &url)
{
    const qsizetype end = url.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? url : url.left(end);
}

void PendingCallback::succeed(const QString &url)
{
    // The first outcome wins: a success after a failure, or the other way round, changes nothing.
    if (m_ended)
        return;
    m_ended = true;
    m_url = url;
    Q_EMIT ended(url, {}, {});
}

void PendingCallback::fail(const QString &code, const QString &message)
{
    if (m_ended)
        return;
    m_ended = true;
    m_code = code;
    m_message = message;
    Q_EMIT ended({}, code, message);
}

Task<QString> PendingCallback::wait(PendingCallback *attempt)
{
    // The guard turns null if the attempt is deleted, so a finished attempt's stored fields are
    // read only while it still exists.
    QPointer<PendingCallback> guard(attempt);
    QString url;
    QString code;
    QString message;
    if (guard && guard->hasEnded()) {
        url = guard->m_url;
        code = guard->m_code;
        message = guard->m_message;
    } else {
        auto result = co_await signalAwaiter(attempt, &PendingCallback::ended);
        if (!result)
            throw WebAuthenticationError::canceled(); // the attempt went away unanswered
        std::tie(url, code, message) = std::move(*result);
    }
    // A success is emitted with an empty code, so a non-empty code always means failure.
    if (!code.isEmpty())
        throw WebAuthenticationError(code, message);
    co_return url;
}
