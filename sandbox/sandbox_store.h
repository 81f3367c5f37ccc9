#pragma once
// Accounts, their signed-in devices, favourites and the e-mailed codes, all in
// memory. Plain data with the few look-ups the routes need; the rules of the
// service (who may do what) live in the route handlers.

#include <QList>
#include <QString>

#include <optional>

struct SandboxAccount {
    qint64 id = 0;
    QString uuid;
    QString email;
    QString password; // clear text inside the stand-in; empty = no password yet
    qint64 groupID = 0;
    QString groupName;
    qint64 companyID = 0;
    QString companyName;
    QString platform;
    QString queryPlatform;
    QString pickUpDomain;
    QString routerName;
    bool isToB = false;
    QString inviteCode;
    qint64 inviteSuccessNum = 0;
    qint64 rewardDays = 0;

    bool hasPassword() const { return !password.isEmpty(); }

    // A new account on the standard plan, as sign-up creates it.
    static SandboxAccount standard(const QString &uuid, const QString &email, const QString &inviteCode)
    {
        SandboxAccount account;
        account.uuid = uuid;
        account.email = email;
        account.groupID = 1;
        account.groupName = QStringLiteral("Standard");
        account.companyID = 1;
        account.companyName = QStringLiteral("Trevo");
        account.platform = QStringLiteral("official");
        account.queryPlatform = QStringLiteral("official");
        account.pickUpDomain = QStringLiteral("pick.sandbox.trevo.dev");
        account.routerName = QStringLiteral("router-standard");
        account.inviteCode = inviteCode;
        return account;
    }
};

struct SandboxDevice {
    qint64 deviceID = 0;
    QString userUuid;
    QString code;
    QString name;
    QString os;
    QString type;
    QString fcmToken;
    bool isOnline = false;
    qint64 loginDateMs = 0; // milliseconds since the epoch
    qint64 updatedAt = 0;   // seconds since the epoch
};

struct SandboxFavorite {
    QString userUuid;
    QString znodeCode;
    QString area;
    QString city;
};

class SandboxStore {
public:
    // Accounts. E-mail addresses compare without regard to case.
    SandboxAccount *accountByEmail(const QString &email);
    SandboxAccount *accountByUuid(const QString &uuid);
    SandboxAccount *accountByInviteCode(const QString &code);
    SandboxAccount &addAccount(SandboxAccount account); // assigns id when 0
    void removeAccount(const QString &uuid);            // with its devices and favourites
    const QList<SandboxAccount> &accounts() const { return m_accounts; }

    // Devices: one entry per (account, device code).
    SandboxDevice &upsertDevice(const QString &userUuid, const QString &code);
    SandboxDevice *device(const QString &userUuid, const QString &code);
    QList<SandboxDevice> devicesOf(const QString &userUuid) const;
    // Removes the device; returns its code, or nullopt when the account has no such device.
    std::optional<QString> removeDevice(const QString &userUuid, qint64 deviceID);

    // Favourites.
    QList<SandboxFavorite> favoritesOf(const QString &userUuid) const;
    bool addFavorite(const SandboxFavorite &favorite); // false when already there
    int removeFavorites(const QString &userUuid, const QString &znodeCode);

private:
    QList<SandboxAccount> m_accounts;
    QList<SandboxDevice> m_devices;
    QList<SandboxFavorite> m_favorites;
    qint64 m_nextAccountId = 10001;
    qint64 m_nextDeviceId = 501;
};
