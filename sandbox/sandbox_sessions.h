#pragma once
// Base tokens (issued by a sign-in, exchanged once) and session tokens (sent
// as "x-token"). A device holds one session; signing in again on the same
// device replaces it. A renewed session ("New-Token") keeps its older tokens
// valid, so requests already under way still pass.

#include <QHash>
#include <QString>

#include <optional>

enum class SandboxSessionState { active, expired, passwordChanged };

struct SandboxSession {
    QString userUuid;
    QString deviceCode;
    QString loginType;
    SandboxSessionState state = SandboxSessionState::active;
};

class SandboxSessions {
public:
    QString issueBaseToken(const QString &userUuid);
    // The account of a base token; the token is used up.
    std::optional<QString> takeBaseToken(const QString &token);

    // Opens a session for the device, ending any earlier one of the same device.
    QString open(const QString &userUuid, const QString &deviceCode, const QString &loginType);
    const SandboxSession *find(const QString &token) const;
    // Adds `newToken` as a further token of the session of `token`.
    bool renew(const QString &token, const QString &newToken);
    bool expire(const QString &token);
    void endDevice(const QString &userUuid, const QString &deviceCode);
    void endAccount(const QString &userUuid);
    // Every session of the account except the one of `keepToken` answers
    // "PWD_HAS_MODIFIED" from now on.
    void markPasswordChanged(const QString &userUuid, const QString &keepToken = {});

    static QString randomToken(int bytes);

private:
    QHash<QString, QString> m_baseTokens;      // base token -> user uuid
    QHash<QString, SandboxSession> m_sessions; // session token -> session
};
