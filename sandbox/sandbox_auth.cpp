/*
 * Gates sandbox handlers on the "x-token" header and holds small input checks used by account
 * calls. withSession first asks checkSessionToken for a refusal and only then looks the session up
 * again to build the SandboxCaller it passes to the wrapped handler.
 */
#include "sandbox_auth.h"

#include "tools/encrypt_utils.h"

#include <QRegularExpression>

std::optional<SandboxReply> checkSessionToken(const QString &token, SandboxState &state)
{
    // An empty token is refused without a lookup; a session whose account no longer exists is
    // refused as an invalid token too.
    const SandboxSession *session = token.isEmpty() ? nullptr : state.sessions.find(token);
    if (!session || !state.store.accountByUuid(session->userUuid))
        return SandboxReply::error(401, QStringLiteral("ERR_INVALID_TOKEN"),
                                   QStringLiteral("Invalid token, please sign in again"));
    switch (session->state) {
    case SandboxSessionState::active:
        return std::nullopt;
    case SandboxSessionState::expired:
        return SandboxReply::error(401, QStringLiteral("ERR_TOKEN_EXPIRED"),
                                   QStringLiteral("Your session has expired, please sign in again"));
    case SandboxSessionState::passwordChanged:
        return SandboxReply::error(401, QStringLiteral("PWD_HAS_MODIFIED"),
                                   QStringLiteral("Your password has been changed, please sign in again"));
    }
    // Reached only when the state holds a value outside the listed cases.
    return std::nullopt;
}

SandboxHandler withSession(SandboxSessionHandler handler)
{
    return [handler = std::move(handler)](const SandboxRequest &request, SandboxState &state) {
        const QString token = QString::fromUtf8(request.header("x-token"));
        if (auto refusal = checkSessionToken(token, state))
            return *refusal;
        // checkSessionToken has just found this session, so the lookup does not come back null.
        const SandboxSession *session = state.sessions.find(token);
        return handler(request, state, SandboxCaller{token, session->userUuid, session->deviceCode});
    };
}

std::optional<QString> decipherPassword(const SandboxJson &body, const char *key)
{
    const auto cipherText = sjson::nonEmptyText(body, key);
    if (!cipherText)
        return std::nullopt;
    try {
        return EncryptUtils::aesDecrypt(*cipherText);
    } catch (const CipherError &) {
        return std::nullopt;
    }
}

bool looksLikeEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
    return pattern.match(email).hasMatch();
}

bool acceptablePassword(const QString &password)
{
    // Counts UTF-16 code units, so eight ASCII characters pass.
    return password.size() >= 8;
}
