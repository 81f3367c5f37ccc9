/*
 * Produces the HTML bodies, as UTF-8 bytes, that the sign-in callback server sends to the browser.
 * success and blocked fill one shared template through page(), which inserts the inline logo and a
 * status picture verbatim and HTML-escapes every caller-supplied string. notFound is a fixed,
 * minimal document.
 */
#include "session/login_callback_pages.h"

namespace {
// The product mark, drawn inline: the page must not load anything from the
// network or from the client's files.
const char *logo = R"(<svg width="36" height="36" viewBox="0 0 36 36" aria-hidden="true">
<rect width="36" height="36" rx="9" fill="#2f6bff"/>
<path d="M10 11h16v4h-6v13h-4V15h-6z" fill="#fff"/></svg>)";

const char *successPicture = R"(<svg width="120" height="120" viewBox="0 0 120 120" aria-hidden="true">
<circle cx="60" cy="60" r="54" fill="#e8f7ee"/><circle cx="60" cy="60" r="38" fill="#27ae60"/>
<path d="M42 61l12 12 24-26" stroke="#fff" stroke-width="8" fill="none" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

const char *blockedPicture = R"(<svg width="120" height="120" viewBox="0 0 120 120" aria-hidden="true">
<circle cx="60" cy="60" r="54" fill="#fdecea"/><circle cx="60" cy="60" r="38" fill="#e74c3c"/>
<path d="M46 46l28 28M74 46L46 74" stroke="#fff" stroke-width="8" stroke-linecap="round"/></svg>)";

// The six values are substituted in one multi-argument arg() call, so a "%1"-like sequence inside
// an escaped title or text is not substituted again. An empty detail leaves out its paragraph
// entirely.
QByteArray page(const QString &title, const QString &header, const char *picture, const QString &text,
                const QString &detail)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
        "<style>body{margin:0;font-family:system-ui,sans-serif;background:#f5f7fb;color:#1d2433}"
        "header{display:flex;align-items:center;gap:10px;padding:16px 24px;background:#fff;"
        "box-shadow:0 1px 3px rgba(0,0,0,.08);font-size:20px;font-weight:600}"
        "main{text-align:center;padding-top:72px}h1{font-size:26px;margin:24px 0 8px}"
        "p{color:#5b6475;font-size:16px}</style></head><body>"
        "<header>%2%3</header><main>%4<h1>%5</h1>%6</main></body></html>")
                       .arg(title.toHtmlEscaped(), QString::fromLatin1(logo), header.toHtmlEscaped(),
                            QString::fromLatin1(picture), text.toHtmlEscaped(),
                            detail.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(detail.toHtmlEscaped()));
    return html.toUtf8();
}
} // namespace

QByteArray LoginCallbackPages::success(const QString &appName)
{
    // An empty header leaves only the logo in the header bar.
    return page(appName, QString(), successPicture, QStringLiteral("Success!"),
                QStringLiteral("Login is successful, you can close this page!"));
}

QByteArray LoginCallbackPages::blocked(const QString &appName)
{
    // Here the app name appears in both the title and the header bar, and no detail paragraph is
    // drawn.
    return page(appName, appName, blockedPicture, QStringLiteral("Sign in blocked!"), QString());
}

QByteArray LoginCallbackPages::notFound()
{
    // A fixed body with no styles, logo or app name, used for every refused request.
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not found</title></head>"
                             "<body><p>Not found</p></body></html>");
}
