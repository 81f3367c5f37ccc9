#pragma once
// Session checks shared by every call that carries "x-token", and the
// deciphering of passwords sent in the shared-key form.

#include "sandbox_router.h"
#include "sandbox_state.h"

struct SandboxCaller {
    QString token;
    QString userUuid;
    QString deviceCode;
    // Look-ups are fresh on every use: account storage may move when accounts are added.
    SandboxAccount &account(SandboxState &state) const { return *state.store.accountByUuid(userUuid); }
};

using SandboxSessionHandler =
    std::function<SandboxReply(const SandboxRequest &, SandboxState &, const SandboxCaller &)>;

// Wraps a handler so that it runs only for a valid "x-token"; otherwise the
// answer is 401 with "ERR_INVALID_TOKEN", "ERR_TOKEN_EXPIRED" or "PWD_HAS_MODIFIED".
SandboxHandler withSession(SandboxSessionHandler handler);

// The 401 answer for `token`, or nullopt when it names an active session of an existing account.
std::optional<SandboxReply> checkSessionToken(const QString &token, SandboxState &state);

// The clear text of a password field enciphered with the shared key;
// nullopt when the field is missing or not a valid cipher text.
std::optional<QString> decipherPassword(const SandboxJson &body, const char *key);

// A loose plausibility test of an e-mail address (the client checks the exact rule).
bool looksLikeEmail(const QString &email);
// The password rule the service enforces for new passwords.
bool acceptablePassword(const QString &password);
