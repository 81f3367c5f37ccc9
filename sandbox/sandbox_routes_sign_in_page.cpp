/*
 * Serves a browser sign-in page at "/signin" that deciphers and validates the client's request
 * code, then, by mode, redirects to the client's callback with a fresh base token, redirects
 * without one, holds forever, or shows a form whose submission goes to "/signin/continue". Both
 * page routes and the control GET and POST under "/signInPage" share one PageSettings made in
 * addSignInPageRoutes, holding the mode, default account and kind, the allowed client scheme, the
 * age limit, the client ids already answered and a log of accepted requests. readRequest is the
 * single gate for both page routes, and answer records the client id so a request is answered
 * once. The control POST commits new settings only after every given key validates.
 */
#include "sandbox_routes_sign_in_page.h"

#include "build_settings.h"
#include "sandbox_router.h"
#include "sandbox_seed.h"
#include "sandbox_state.h"
#include "tools/encrypt_utils.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <variant>

namespace {
// What the page does with a valid request.
// redirect: straight back to the callback with a base token and the kind;
// blocked:  back to the callback without a token;
// hold:     a page that never redirects (a user who never finishes);
// form:     a form to pick the account, the kind and the outcome by hand.
const QStringList modes = {QStringLiteral("redirect"), QStringLiteral("blocked"), QStringLiteral("hold"),
                           QStringLiteral("form")};

struct PageSettings {
    QString mode = QStringLiteral("redirect");
    QString email = sandbox_demo::email;
    QString type = QStringLiteral("google");
    QString clientScheme = QString::fromUtf8(build_settings::urlScheme);
    // The default limit is 5 × 60 × 1000 = 300000 ms, and it applies both ways: a request's
    // currentDate may be that far in the past or in the future.
    qint64 maxAgeMs = 5 * 60 * 1000;
    QSet<QString> answeredClientIds; // a request is answered with a token once
    // Each request that passes readRequest on the "/signin" page is appended here, whatever the
    // mode, and the control routes report the list as "requests".
    SandboxJson requests = SandboxJson::array();
};

// scheme is the callback prefix the reply is built on, and deciphered keeps the whole validated
// request for the log.
struct SignInRequest {
    QString scheme;
    QString clientId;
    SandboxJson deciphered;
};

struct Refusal {
    QByteArray reason; // machine-readable, in the "x-sandbox-refusal" header
    QString text;
};

// The title is HTML-escaped here but the body is inserted as given, so each caller escapes any
// text it puts into the body itself.
QString html(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:system-ui,sans-serif;max-width:520px;margin:48px auto;}"
                          "label{display:block;margin:12px 0 4px}</style></head><body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

SandboxReply page(int status, const QString &title, const QString &body)
{
    SandboxReply reply = SandboxReply::raw(status, "text/html; charset=utf-8", html(title, body).toUtf8());
    // no-store keeps a browser from reusing a page whose content depends on a single-use request.
    reply.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
    return reply;
}

SandboxReply refused(const Refusal &refusal)
{
    SandboxReply reply = page(400, QStringLiteral("Sign-in refused"), QStringLiteral("<p>%1</p>").arg(refusal.text.toHtmlEscaped()));
    // The machine-readable reason goes in a header, so tests can tell refusal kinds apart without
    // parsing the HTML.
    reply.headers.append({QByteArray("x-sandbox-refusal"), QByteArray(refusal.reason)});
    return reply;
}

// Loopback callback served by the client ("http://localhost:<port>/") or the client's own scheme.
bool allowedScheme(const QString &scheme, const QString &clientScheme)
{
    if (scheme == clientScheme + QStringLiteral("://"))
        return true;
    static const QRegularExpression loopback(
        QStringLiteral(R"(^http://(localhost|127\.0\.0\.1|\[::1\]):([0-9]{1,5})/$)"));
    const auto match = loopback.match(scheme);
    if (!match.hasMatch())
        return false;
    const int port = match.captured(2).toInt();
    return port >= 1 && port <= 65535;
}

bool isVersion4Uuid(const QString &text)
{
    // Only lower-case hex matches, so an upper-case UUID, or one of another version, makes the
    // request malformed.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return form.match(text).hasMatch();
}

std::variant<SignInRequest, Refusal> readRequest(const QString &code, const PageSettings &settings)
{
    if (code.isEmpty())
        return Refusal{"missing-code", QStringLiteral("The sign-in request is missing")};
    QString plain;
    try {
        // A code that fails to decipher throws CipherError, which becomes the "undecipherable"
        // refusal.
        plain = EncryptUtils::aesDecrypt(code);
    } catch (const CipherError &) {
        return Refusal{"undecipherable", QStringLiteral("The sign-in request cannot be deciphered")};
    }
    // Parsing with exceptions off turns bad JSON into a value that is not an object, so it falls
    // into the malformed branch below.
    const SandboxJson request = SandboxJson::parse(plain.toStdString(), nullptr, false);
    const Refusal malformed{"malformed", QStringLiteral("The sign-in request is malformed")};
    // Exactly four keys are required, so the loop below can step through expectedKeys without
    // running past its end.
    if (!request.is_object() || request.size() != 4)
        return malformed;
    const std::vector<std::string> expectedKeys = {"scheme", "currentDate", "clientId", "language"};
    // The keys must appear in exactly this order as the parsed object iterates them; any other key
    // or order makes the request malformed.
    auto key = expectedKeys.begin();
    for (auto it = request.begin(); it != request.end(); ++it, ++key) {
        if (it.key() != *key)
            return malformed;
    }
    const auto scheme = sjson::nonEmptyText(request, "scheme");
    const auto clientId = sjson::text(request, "clientId");
    const auto language = sjson::text(request, "language");
    // The language must look like "en_US": two or three letters, an underscore, then two or three
    // letters or digits.
    static const QRegularExpression languageForm(QStringLiteral("^[A-Za-z]{2,3}_[A-Za-z0-9]{2,3}$"));
    if (!scheme || !clientId || !isVersion4Uuid(*clientId) || !language || !languageForm.match(*language).hasMatch()
        || !request["currentDate"].is_number_integer())
        return malformed;
    // With the default 300000 ms limit, a currentDate 301000 ms old is refused as stale, and so is
    // one 301000 ms ahead of the server clock.
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - request["currentDate"].get<qint64>();
    if (age > settings.maxAgeMs || age < -settings.maxAgeMs)
        return Refusal{"stale", QStringLiteral("The sign-in request has expired, please try again from the app")};
    if (!allowedScheme(*scheme, settings.clientScheme))
        return Refusal{"callback-not-allowed", QStringLiteral("The sign-in request names a callback that is not allowed")};
    // The replay check comes last, so a stale or disallowed request reports that reason even when
    // its client id was already answered.
    if (settings.answeredClientIds.contains(*clientId))
        return Refusal{"replayed", QStringLiteral("This sign-in request has been answered already")};
    return SignInRequest{*scheme, *clientId, request};
}

QString percent(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

SandboxReply redirectTo(const QString &location)
{
    SandboxReply reply = page(302, QStringLiteral("Signing in"),
                              QStringLiteral("<p><a href=\"%1\">Continue to the app</a></p>").arg(location.toHtmlEscaped()));
    reply.headers.append({QByteArray("Location"), QByteArray(location.toUtf8())});
    return reply;
}

// Back to the client: with a fresh base token, or without one ("blocked").
SandboxReply answer(const SignInRequest &request, PageSettings &settings, SandboxState &state, const QString &email,
                    const QString &type, bool blocked)
{
    // The client id is recorded before the account lookup, so even a request that ends in the 404
    // below cannot be answered again.
    settings.answeredClientIds.insert(request.clientId);
    QString location = request.scheme + QStringLiteral("auth/callback?");
    if (blocked) {
        location += QStringLiteral("type=") + percent(type);
    } else {
        const SandboxAccount *account = state.store.accountByEmail(email);
        if (!account)
            return page(404, QStringLiteral("Sign-in refused"), QStringLiteral("<p>No such account</p>"));
        // The token and the kind are percent-encoded so characters such as "&" or "=" cannot break
        // the query string.
        location += QStringLiteral("token=") + percent(state.sessions.issueBaseToken(account->uuid))
            + QStringLiteral("&type=") + percent(type);
    }
    return redirectTo(location);
}

SandboxReply form(const QString &code, const PageSettings &settings, SandboxState &state)
{
    QString accounts;
    // Every stored account is offered, and the one matching settings.email is preselected.
    for (const SandboxAccount &account : state.store.accounts()) {
        accounts += QStringLiteral("<option%2>%1</option>")
                        .arg(account.email.toHtmlEscaped(),
                             account.email == settings.email ? QStringLiteral(" selected") : QString());
    }
    const QString body = QStringLiteral(
        "<form method=\"get\" action=\"/signin/continue\">"
        "<input type=\"hidden\" name=\"code\" value=\"%1\">"
        "<label for=\"email\">Account</label><select id=\"email\" name=\"email\">%2</select>"
        "<label for=\"type\">Sign-in kind</label><input id=\"type\" name=\"type\" value=\"%3\">"
        "<p><button name=\"outcome\" value=\"signIn\">Sign in</button> "
        "<button name=\"outcome\" value=\"blocked\">Sign in blocked</button></p></form>")
                             .arg(code.toHtmlEscaped(), accounts, settings.type.toHtmlEscaped());
    return page(200, QStringLiteral("Trevo sandbox sign-in"), body);
}

SandboxReply signInPage(const SandboxRequest &request, SandboxState &state, PageSettings &settings)
{
    const QString code = request.queryValue(QStringLiteral("code"));
    auto read = readRequest(code, settings);
    if (auto *refusal = std::get_if<Refusal>(&read))
        return refused(*refusal);
    const SignInRequest &signIn = std::get<SignInRequest>(read);
    // The request is logged before the mode is checked, so requests that are held or shown the
    // form also appear in the log.
    settings.requests.push_back(signIn.deciphered);
    if (settings.mode == QStringLiteral("hold"))
        return page(200, QStringLiteral("Trevo sandbox sign-in"), QStringLiteral("<p>Waiting for you to sign in…</p>"));
    if (settings.mode == QStringLiteral("form"))
        return form(code, settings, state);
    // The redirect and blocked modes both go through answer with the configured account and kind;
    // only the blocked flag differs.
    return answer(signIn, settings, state, settings.email, settings.type, settings.mode == QStringLiteral("blocked"));
}

// The form's submission.
SandboxReply continueSignIn(const SandboxRequest &request, SandboxState &state, PageSettings &settings)
{
    // The submitted code passes through readRequest again, so an expired, replayed or altered code
    // is refused here as well.
    auto read = readRequest(request.queryValue(QStringLiteral("code")), settings);
    if (auto *refusal = std::get_if<Refusal>(&read))
        return refused(*refusal);
    const QString type = request.queryValue(QStringLiteral("type")).trimmed();
    // Any outcome other than "blocked" signs in, including an absent one.
    const bool blocked = request.queryValue(QStringLiteral("outcome")) == QStringLiteral("blocked");
    // Only the kind is checked here; an email naming no account reaches answer, which replies 404
    // after recording the client id.
    if (type.isEmpty())
        return refused({"malformed", QStringLiteral("A sign-in kind is needed")});
    return answer(std::get<SignInRequest>(read), settings, state, request.queryValue(QStringLiteral("email")), type,
                  blocked);
}

SandboxJson settingsJson(const PageSettings &settings)
{
    // maxAgeSeconds is reported with integer division, so a limit set in seconds reads back
    // unchanged.
    return {{"mode", settings.mode.toStdString()},
            {"email", settings.email.toStdString()},
            {"type", settings.type.toStdString()},
            {"scheme", settings.clientScheme.toStdString()},
            {"maxAgeSeconds", settings.maxAgeMs / 1000},
            {"requests", settings.requests}};
}

// Any of "mode", "email" (an existing account), "type", "scheme" (the
// client's URL scheme), "maxAgeSeconds"; the others stay.
SandboxReply configure(const SandboxRequest &request, SandboxState &state, PageSettings &settings)
{
    const auto body = request.jsonObject();
    if (!body)
        return invalidParameter(QStringLiteral("The request body must be a JSON object"));
    // Changes go to the copy next and replace settings only after every key present has validated,
    // so one bad key changes nothing.
    PageSettings next = settings;
    if (body->contains("mode")) {
        const auto mode = sjson::text(*body, "mode");
        if (!mode || !modes.contains(*mode))
            return invalidParameter(QStringLiteral("\"mode\" must be one of ") + modes.join(QStringLiteral(", ")));
        next.mode = *mode;
    }
    if (body->contains("email")) {
        const auto email = sjson::text(*body, "email");
        // The email must name an account that exists when the settings are configured.
        if (!email || !state.store.accountByEmail(*email))
            return invalidParameter(QStringLiteral("\"email\" must name an existing account"));
        next.email = *email;
    }
    // "type" and "scheme" share one non-empty rule, with each one written through a member pointer
    // into next.
    for (auto [key, field] : {std::pair{"type", &PageSettings::type}, std::pair{"scheme", &PageSettings::clientScheme}}) {
        if (!body->contains(key))
            continue;
        const auto value = sjson::nonEmptyText(*body, key);
        if (!value)
            return invalidParameter(QStringLiteral("\"%1\" must be non-empty text").arg(QLatin1String(key)));
        next.*field = *value;
    }
    if (body->contains("maxAgeSeconds")) {
        const auto &value = body->at("maxAgeSeconds");
        // The value must be an integer of at least 1; for example 120 gives a limit of 120000 ms.
        if (!value.is_number_integer() || value.get<qint64>() < 1)
            return invalidParameter(QStringLiteral("\"maxAgeSeconds\" must be a positive count"));
        next.maxAgeMs = value.get<qint64>() * 1000;
    }
    settings = std::move(next);
    return SandboxReply::ok(settingsJson(settings));
}
} // namespace

void addSignInPageRoutes(SandboxRouter &router)
{
    // One page state per server: the routes share it.
    auto settings = std::make_shared<PageSettings>();
    router.add("GET", QStringLiteral("/signin"), [settings](const SandboxRequest &request, SandboxState &state) {
        return signInPage(request, state, *settings);
    });
    router.add("GET", QStringLiteral("/signin/continue"), [settings](const SandboxRequest &request, SandboxState &state) {
        return continueSignIn(request, state, *settings);
    });
    const QString control = sandbox_path::control + QStringLiteral("/signInPage");
    // The control GET returns the current settings and the request log without needing a session.
    router.add("GET", control, [settings](const SandboxRequest &, SandboxState &) {
        return SandboxReply::ok(settingsJson(*settings));
    });
    router.add("POST", control, [settings](const SandboxRequest &request, SandboxState &state) {
        return configure(request, state, *settings);
    });
}
