// A URL of the client's scheme as the system hands it over: the scheme web
// authentication takes it only as the callback of a waiting attempt, the
// callback's token and kind are read from it, it is logged without its
// query, and the sign-in flow acts on it (every service request fails here,
// so no session starts).

#include "fuzz_support.h"

#include "session/login_utils.h"
#include "session/scheme_web_authentication.h"
#include "session/web_authentication.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

TREVO_FUZZ_INIT()

namespace {
const QString kScheme = QStringLiteral("trevoofficial");

[[noreturn]] void fail(const char *what, const QString &url)
{
    std::fprintf(FuzzSupport::report(), "%s\nurl: %s\n", what, url.toUtf8().toPercentEncoding(":/?=&").constData());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::resetSession();
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString logged = WebAuthentication::withoutQuery(url);
    if (!url.startsWith(logged) || logged.contains(QLatin1Char('?')) || logged.contains(QLatin1Char('#')))
        fail("the logged form keeps a query or is not the URL's start", url);

    if (const auto parameters = CallbackParameters::from(QUrl(url))) {
        if (parameters->token.isEmpty() || parameters->type.isEmpty())
            fail("callback parameters with an empty value", url);
    }

    SchemeWebAuthentication &component = SchemeWebAuthentication::instance();
    WebAuthentication::openBrowser() = [](const QUrl &) { return true; };
    Task<QString> attempt = component.authenticate(QStringLiteral("http://127.0.0.1:9/signin"), kScheme);
    const QString prefix = kScheme + QStringLiteral("://auth/callback");
    const bool isCallback = url.startsWith(prefix, Qt::CaseInsensitive) &&
                            (url.size() == prefix.size() || url.at(prefix.size()) == QLatin1Char('?'));
    if (component.deliver(url) != isCallback)
        fail("the component took a URL that is not the callback, or refused the callback", url);
    if (component.deliver(url))
        fail("one attempt took two callbacks", url);
    component.cancel();
    FuzzSupport::spinUntil([&] { return attempt.isReady(); }, 2000);
    try {
        if (attempt.result() != url)
            fail("the attempt completed with another URL", url);
    } catch (const WebAuthenticationError &) {
        if (isCallback)
            fail("the callback did not complete the attempt", url);
    }

    FuzzSupport::CannedAnswer unreachable;
    unreachable.status = 0;
    FuzzSupport::answerEveryRequestWith(unreachable);
    try {
        if (FuzzSupport::runToEnd(LoginUtils::handleResult(url)))
            fail("a session started though the service cannot be reached", url);
    } catch (const std::exception &) {
    }
    // Back to the first screen: a flow waiting on a screen it opened ends with it.
    for (int open = Navigator::instance().rowCount(); open > 1; --open)
        Navigator::instance().back();
    ToastUtils::instance().resetForTesting();
    QCoreApplication::processEvents();
    return 0;
}
