/*
 * Holds accounts, devices and favourites in plain lists that are searched linearly, and each
 * look-up returns the first match. The pointers and references it hands out point into these
 * lists, so they are only good until that list next grows or shrinks. Account ids come from a
 * counter that addAccount keeps above every id it has seen. Device ids come from a separate
 * counter that only rises.
 */
#include "sandbox_store.h"

#include <algorithm>

namespace {
bool sameEmail(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
} // namespace

SandboxAccount *SandboxStore::accountByEmail(const QString &email)
{
    for (auto &account : m_accounts) {
        if (sameEmail(account.email, email))
            return &account;
    }
    return nullptr;
}

SandboxAccount *SandboxStore::accountByUuid(const QString &uuid)
{
    for (auto &account : m_accounts) {
        if (account.uuid == uuid)
            return &account;
    }
    return nullptr;
}

SandboxAccount *SandboxStore::accountByInviteCode(const QString &code)
{
    for (auto &account : m_accounts) {
        // Accounts without an invite code are never matched, and the code compares without regard
        // to case, like e-mail addresses.
        if (!account.inviteCode.isEmpty() && account.inviteCode.compare(code, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

SandboxAccount &SandboxStore::addAccount(SandboxAccount account)
{
    // Example: with the counter at 10001, adding id 10050 keeps that id and moves the counter to
    // 10051, so a later account with id 0 gets 10051.
    if (account.id == 0)
        account.id = m_nextAccountId;
    m_nextAccountId = std::max(m_nextAccountId, account.id + 1);
    m_accounts.append(std::move(account));
    return m_accounts.last();
}

void SandboxStore::removeAccount(const QString &uuid)
{
    m_accounts.removeIf([&](const SandboxAccount &a) { return a.uuid == uuid; });
    m_devices.removeIf([&](const SandboxDevice &d) { return d.userUuid == uuid; });
    m_favorites.removeIf([&](const SandboxFavorite &f) { return f.userUuid == uuid; });
}

SandboxDevice &SandboxStore::upsertDevice(const QString &userUuid, const QString &code)
{
    // A repeated call for the same account and code returns the earlier entry with its deviceID
    // and fields unchanged.
    if (SandboxDevice *existing = device(userUuid, code))
        return *existing;
    SandboxDevice created;
    created.deviceID = m_nextDeviceId++;
    created.userUuid = userUuid;
    created.code = code;
    m_devices.append(created);
    return m_devices.last();
}

SandboxDevice *SandboxStore::device(const QString &userUuid, const QString &code)
{
    for (auto &device : m_devices) {
        if (device.userUuid == userUuid && device.code == code)
            return &device;
    }
    return nullptr;
}

QList<SandboxDevice> SandboxStore::devicesOf(const QString &userUuid) const
{
    QList<SandboxDevice> result;
    for (const auto &device : m_devices) {
        if (device.userUuid == userUuid)
            result.append(device);
    }
    return result;
}

std::optional<QString> SandboxStore::removeDevice(const QString &userUuid, qint64 deviceID)
{
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        // Removes at most one entry; the returned code is what SandboxSessions::endDevice matches
        // on.
        if (m_devices[i].userUuid == userUuid && m_devices[i].deviceID == deviceID) {
            QString code = m_devices[i].code;
            m_devices.removeAt(i);
            return code;
        }
    }
    return std::nullopt;
}

QList<SandboxFavorite> SandboxStore::favoritesOf(const QString &userUuid) const
{
    QList<SandboxFavorite> result;
    for (const auto &favorite : m_favorites) {
        if (favorite.userUuid == userUuid)
            result.append(favorite);
    }
    return result;
}

bool SandboxStore::addFavorite(const SandboxFavorite &favorite)
{
    // A favourite is a duplicate only when all four fields match, so one node may be kept for
    // several areas or cities.
    const bool present = std::any_of(m_favorites.begin(), m_favorites.end(), [&](const SandboxFavorite &f) {
        return f.userUuid == favorite.userUuid && f.znodeCode == favorite.znodeCode && f.area == favorite.area
            && f.city == favorite.city;
    });
    if (present)
        return false;
    m_favorites.append(favorite);
    return true;
}

int SandboxStore::removeFavorites(const QString &userUuid, const QString &znodeCode)
{
    // Drops the node's favourites across every area and city and returns how many went, or zero
    // when none matched.
    return int(m_favorites.removeIf(
        [&](const SandboxFavorite &f) { return f.userUuid == userUuid && f.znodeCode == znodeCode; }));
}

