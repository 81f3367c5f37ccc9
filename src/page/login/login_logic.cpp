/*
 * Hosts the service's sign-in page in a web view supplied by the caller or by a platform factory,
 * configures it and routes its callbacks to this object. Navigations to the app's callback URL are
 * blocked and handed to LoginUtils::handleResult; other navigations are allowed. The loading
 * dialog follows page start and finish for ordinary pages, while signInWithCallback owns the
 * callback's dialog.
 */
#include "page/login/login_logic.h"

#include "app_config.h"
#include "session/login_utils.h"
#include "session/web_authentication.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"

#include <QDebug>

std::function<std::unique_ptr<LoginWebView>()> &LoginWebView::factory()
{
    // Empty until assigned; once set, LoginLogic builds its view with it.
    static std::function<std::unique_ptr<LoginWebView>()> make;
    return make;
}

LoginLogic::LoginLogic(std::unique_ptr<LoginWebView> webView, QObject *parent)
    : QObject(parent), m_webView(std::move(webView))
{
    // A view passed in takes precedence; with neither, m_webView stays null and onReady only logs.
    if (!m_webView && LoginWebView::factory())
        m_webView = LoginWebView::factory()();
}

bool LoginLogic::isLoginCallback(const QString &url)
{
    // Prefix match, so a URL with a query, such as <scheme>://auth/callback?..., counts as a
    // callback.
    return url.startsWith(AppConfig::instance().environment().urlScheme + QStringLiteral("://auth/callback"));
}

void LoginLogic::onReady()
{
    if (!m_webView) {
        writeOperationLog(QStringLiteral("no web view on this platform"));
        return;
    }
    m_webView->setJavaScriptEnabled(true);
    m_webView->setUserAgent(userAgent);
    LoginWebView::Handlers handlers;
    handlers.onNavigationRequest = [this](const QString &url) { return onNavigationRequest(url); };
    handlers.onPageStarted = [this](const QString &url) { onPageStarted(url); };
    handlers.onPageFinished = [this](const QString &url) { onPageFinished(url); };
    handlers.onProgress = [](int percent) {
        writeOperationLog(QStringLiteral("WebView is loading (progress : %1%)").arg(percent));
    };
    handlers.onResourceError = [](const LoginWebView::ResourceError &error) {
        // A failed resource closes the loading dialog that onPageStarted opened, so the page is
        // not left behind it.
        DialogUtils::dismissDialog();
        writeOperationLog(QStringLiteral("Page resource error:\n  code: %1\n  description: %2\n  errorType: %3\n"
                                         "  isForMainFrame: %4\n          ")
                              .arg(error.errorCode)
                              .arg(error.description, error.errorType,
                                   error.isForMainFrame ? QStringLiteral("true") : QStringLiteral("false")));
    };
    m_webView->setHandlers(std::move(handlers));
    Task<QString> callback = LoginUtils::getCallbackUrlScheme(); // the URL scheme here: ready at once
    m_webView->loadUrl(LoginUtils::getUrl(callback.result()));
}

bool LoginLogic::onNavigationRequest(const QString &url)
{
    if (!isLoginCallback(url)) {
        qDebug().noquote() << "allowing navigation to " + url;
        return true;
    }
    // The query holds the token: it stays out of every log.
    qDebug().noquote() << "blocking navigation to " + WebAuthentication::withoutQuery(url);
    signInWithCallback(url).detach();
    return false;
}

Task<void> LoginLogic::signInWithCallback(QString url)
{
    // Static and uses no member of the logic object; the dialog closes on both success and
    // failure, and a failure is rethrown.
    DialogUtils::showLoading();
    try {
        const bool signedIn = co_await LoginUtils::handleResult(std::move(url));
        (void)signedIn; // a success leaves this page through the success step
    } catch (...) {
        DialogUtils::dismissDialog();
        throw;
    }
    DialogUtils::dismissDialog();
}

void LoginLogic::onPageStarted(const QString &url)
{
    const bool callback = isLoginCallback(url);
    writeOperationLog(QStringLiteral("Page started loading: ") + (callback ? WebAuthentication::withoutQuery(url) : url));
    // No dialog for the callback URL, because signInWithCallback shows its own.
    if (!callback)
        DialogUtils::showLoading();
}

void LoginLogic::onPageFinished(const QString &url)
{
    const bool callback = isLoginCallback(url);
    if (!callback)
        DialogUtils::dismissDialog();
    writeOperationLog(QStringLiteral("Page finished loading: ") + (callback ? WebAuthentication::withoutQuery(url) : url));
}
