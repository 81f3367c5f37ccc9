// The browser sign-in: the service's sign-in page, opened with an enciphered
// request, sends the browser back to the client with a base token and the
// sign-in kind, and the common sign-in sequence takes over from there.

#include "session/login_utils.h"

#include "app_config.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "network/net_url.h"
#include "platform/platform.h"
#include "session/login_callback_server.h"
#include "session/web_authentication.h"
#include "tools/dialog_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/logger/logger_manager.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace {
QString clientScheme() { return AppConfig::instance().environment().urlScheme; }

// The platform's locale as language and country code, "en_US".
QString languageText()
{
    const QString name = QLocale::system().name();
    return name.contains(QLatin1Char('_')) ? name : QStringLiteral("en_US");
}
} // namespace

void LoginUtils::toLoginH5()
{
    if (Platform::isAndroid()) {
        Navigator::instance().toNamed(QStringLiteral("/login")).detach();
        return;
    }
    if (Platform::isWindows() || Platform::isMacOS()) {
        DialogUtils::showConfirmDialog([] {}, [] { _signInWithH5().detach(); }, QStringLiteral("Trevo"),
                                       QStringLiteral("Wants to Use Browser to Sign In."));
        return;
    }
    _signInWithH5().detach();
}

Task<void> LoginUtils::_signInWithH5()
{
    try {
        co_await _openLoginH5();
    } catch (const std::exception &error) {
        // On Windows an attempt ends unanswered after its time-out; the
        // pending flag stays, so the e-mail sign-in stays on offer.
        if (Platform::isWindows())
            co_return;
        const QString text = QString::fromUtf8(error.what());
        if (text.contains(QStringLiteral("User canceled login")))
            GlobalState::instance().browserSignInPending = false;
        else
            writeOperationLog(QStringLiteral("Login auth error: ") + text);
    }
}

Task<void> LoginUtils::_openLoginH5()
{
    GlobalState::instance().browserSignInPending = true;
    const QString callback = co_await getCallbackUrlScheme();
    const QString pageUrl = getUrl(callback);
    QString url = co_await WebAuthentication::current().authenticate(pageUrl, callback);
    if (Platform::isWindows()) // "http://localhost:<port>/auth/callback?…" -> "<scheme>://auth/callback?…"
        url.replace(callback, clientScheme() + QStringLiteral(":/"));
    GlobalState::instance().browserSignInPending = false;

    DialogUtils::showLoading();
    try {
        const bool signedIn = co_await handleResult(url);
        (void)signedIn; // the success step already ran inside
    } catch (...) {
        DialogUtils::dismissDialog();
        throw;
    }
    DialogUtils::dismissDialog();
}

Task<QString> LoginUtils::getCallbackUrlScheme()
{
    if (!Platform::isWindows())
        co_return clientScheme();
    // The callback server binds the drawn port at once, so nothing else can
    // take it between the draw and the browser's callback.
    const int port = LoginCallbackServer::instance().listenOnDrawnPort();
    if (port == 0)
        throw WebAuthenticationError(QStringLiteral("NO_PORT"), QStringLiteral("No free local port for the sign-in callback"));
    co_return QStringLiteral("http://localhost:%1").arg(port);
}

QString LoginUtils::_getScheme(const QString &callback)
{
    return Platform::isWindows() ? callback + QStringLiteral("/") : callback + QStringLiteral("://");
}

QString LoginUtils::getUrl(const QString &callback)
{
    nlohmann::ordered_json request;
    request["scheme"] = _getScheme(callback).toStdString();
    request["currentDate"] = QDateTime::currentMSecsSinceEpoch();
    request["clientId"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    request["language"] = languageText().toStdString();
    const QString code = EncryptUtils::aesEncrypt(QString::fromStdString(request.dump()));
    return NetUrl::signInH5() + QStringLiteral("?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

Task<bool> LoginUtils::handleResult(QString url)
{
    const QUrl parsed(url);
    if (parsed.scheme().compare(clientScheme(), Qt::CaseInsensitive) != 0 || parsed.host() != QStringLiteral("auth")
        || parsed.path() != QStringLiteral("/callback"))
        co_return false;
    const auto parameters = CallbackParameters::from(parsed);
    if (!parameters) {
        Navigator::instance().toNamed(QStringLiteral("/signIn")).detach();
        co_return false;
    }
    if (GlobalState::instance().isSignIn()) {
        ToastUtils::show(Messages::tr(QStringLiteral("doNotSignInRepeat")));
        co_return false;
    }
    SignInArgs args;
    args.baseToken = parameters->token;
    args.type = parameters->type;
    co_return co_await signIn(std::move(args));
}
