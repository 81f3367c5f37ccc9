/*
 * Carries out browser sign-in on platforms that call the client back through its URL scheme.
 * authenticate ends any earlier attempt, records the expected callback prefix, opens the browser
 * and waits on a PendingCallback that the coroutine frame owns. deliver compares each URL the
 * system hands over with that prefix and completes the attempt. m_pending is a QPointer, so it
 * turns null once the frame drops the attempt.
 */
#include "session/scheme_web_authentication.h"

#include "tools/logger/logger_manager.h"

SchemeWebAuthentication &SchemeWebAuthentication::instance()
{
    static SchemeWebAuthentication component;
    return component;
}

Task<QString> SchemeWebAuthentication::authenticate(QString url, QString callbackUrlScheme)
{
    endPending(WebAuthenticationError::replaced());
    // The frame owns the attempt, so an attempt nobody finishes goes with it.
    auto attempt = std::make_unique<PendingCallback>();
    m_pending = attempt.get();
    m_callbackPrefix = callbackUrlScheme + QStringLiteral("://auth/callback");
    // When no browser opens, the attempt has already failed; wait then reads the stored failure
    // instead of waiting for a signal.
    if (!openBrowser()(QUrl(url)))
        attempt->fail(QStringLiteral("NO_BROWSER"), QStringLiteral("No browser could be opened for the sign-in page"));
    co_return co_await PendingCallback::wait(attempt.get());
}

bool SchemeWebAuthentication::deliver(const QString &url)
{
    const bool isCallback = !m_callbackPrefix.isEmpty()
        && url.startsWith(m_callbackPrefix, Qt::CaseInsensitive)
        && (url.size() == m_callbackPrefix.size() || url.at(m_callbackPrefix.size()) == QLatin1Char('?'));
    if (!isPending() || !isCallback) {
        writeOperationLog(QStringLiteral("sign-in callback ignored, no attempt waits for it: ")
                          + withoutQuery(url));
        return false;
    }
    m_pending->succeed(url);
    m_pending.clear();
    return true;
}

bool SchemeWebAuthentication::isPending() const { return m_pending && !m_pending->hasEnded(); }

void SchemeWebAuthentication::cancel() { endPending(WebAuthenticationError::canceled()); }

void SchemeWebAuthentication::endPending(const WebAuthenticationError &error)
{
    if (isPending())
        m_pending->fail(error.code(), QString::fromUtf8(error.what()));
    m_pending.clear();
}
