/*
 * Keeps two tables keyed by random hex tokens: one-use base tokens mapped to an account uuid, and
 * session tokens mapped to session records. open first ends the device's earlier tokens and then
 * adds a fresh one. renew adds another key holding a copy of the record, so expire changes only
 * the token it is given. endDevice, endAccount and markPasswordChanged act on every token of a
 * device or an account.
 */
#include "sandbox_sessions.h"

#include <QByteArray>
#include <QRandomGenerator>

QString SandboxSessions::randomToken(int bytes)
{
    // Each byte comes from the system generator and is hex-encoded, so 16 bytes give a
    // 32-character token and 24 give 48.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (auto &byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QString SandboxSessions::issueBaseToken(const QString &userUuid)
{
    const QString token = randomToken(16);
    m_baseTokens.insert(token, userUuid);
    return token;
}

std::optional<QString> SandboxSessions::takeBaseToken(const QString &token)
{
    const auto it = m_baseTokens.constFind(token);
    if (it == m_baseTokens.cend())
        return std::nullopt;
    QString uuid = it.value();
    m_baseTokens.erase(it);
    return uuid;
}

QString SandboxSessions::open(const QString &userUuid, const QString &deviceCode, const QString &loginType)
{
    endDevice(userUuid, deviceCode);
    const QString token = randomToken(24);
    m_sessions.insert(token, SandboxSession{userUuid, deviceCode, loginType, SandboxSessionState::active});
    return token;
}

const SandboxSession *SandboxSessions::find(const QString &token) const
{
    const auto it = m_sessions.constFind(token);
    // The pointer refers into the hash and is only good until the next insert or removal.
    return it == m_sessions.cend() ? nullptr : &it.value();
}

bool SandboxSessions::renew(const QString &token, const QString &newToken)
{
    const SandboxSession *session = find(token);
    if (!session || newToken.isEmpty())
        return false;
    // Copied before inserting, because the insert may rehash and leave `session` dangling.
    SandboxSession copy = *session;
    m_sessions.insert(newToken, copy);
    return true;
}

bool SandboxSessions::expire(const QString &token)
{
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return false;
    it->state = SandboxSessionState::expired;
    return true;
}

void SandboxSessions::endDevice(const QString &userUuid, const QString &deviceCode)
{
    // Renewed tokens carry the same device code, so they are removed too.
    m_sessions.removeIf([&](const auto &entry) {
        return entry.value().userUuid == userUuid && entry.value().deviceCode == deviceCode;
    });
}

void SandboxSessions::endAccount(const QString &userUuid)
{
    m_sessions.removeIf([&](const auto &entry) { return entry.value().userUuid == userUuid; });
    // Base tokens that were never exchanged are dropped as well.
    m_baseTokens.removeIf([&](const auto &entry) { return entry.value() == userUuid; });
}

void SandboxSessions::markPasswordChanged(const QString &userUuid, const QString &keepToken)
{
    // With an empty or unknown keepToken, kept is null and every session of the account is marked.
    const SandboxSession *kept = find(keepToken);
    const QString keptDevice = kept ? kept->deviceCode : QString();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->userUuid != userUuid)
            continue;
        // Every token of the caller's own device stays valid (renewed tokens share it).
        if (kept && it->deviceCode == keptDevice)
            continue;
        it->state = SandboxSessionState::passwordChanged;
    }
}
