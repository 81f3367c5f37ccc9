// Demo accounts with their devices and favourites.

#include "sandbox_seed.h"
#include "sandbox_state.h"

#include <QDateTime>

namespace {
// Creates or updates the device for this account and code and dates its sign-in the given number
// of days before now. For example, 3 days gives now minus 259200000 ms as loginDateMs, and that
// value divided by 1000 as updatedAt in seconds. The device code doubles as fcmToken.
void addDevice(SandboxState &state, const QString &uuid, const QString &code, const QString &name, const QString &os,
               const QString &type, bool online, qint64 signedInDaysAgo)
{
    const qint64 loginMs = QDateTime::currentMSecsSinceEpoch() - signedInDaysAgo * 24 * 3600 * 1000;
    SandboxDevice &device = state.store.upsertDevice(uuid, code);
    device.name = name;
    device.os = os;
    device.type = type;
    device.fcmToken = code;
    device.isOnline = online;
    device.loginDateMs = loginMs;
    device.updatedAt = loginMs / 1000;
}
} // namespace

// Adds three accounts: a full record with a password, one from SandboxAccount::standard whose
// password stays unset, and a company account copied from the first. Fields the copy does not
// overwrite, such as pickUpDomain, stay the same as the first account's. Devices and a favourite
// follow, attached by uuid.
void seedAccounts(SandboxState &state)
{
    SandboxAccount demo;
    demo.id = 10001;
    demo.uuid = sandbox_demo::uuid;
    demo.email = sandbox_demo::email;
    demo.password = sandbox_demo::password;
    demo.groupID = 7;
    demo.groupName = QStringLiteral("Demo Group");
    demo.companyID = 3;
    demo.companyName = QStringLiteral("Trevo Demo");
    demo.platform = QStringLiteral("official");
    demo.queryPlatform = QStringLiteral("official");
    demo.pickUpDomain = QStringLiteral("pick.sandbox.trevo.dev");
    demo.routerName = QStringLiteral("router-demo");
    demo.inviteCode = QStringLiteral("DEMO7K");
    demo.inviteSuccessNum = 2;
    demo.rewardDays = 6;
    state.store.addAccount(demo);

    SandboxAccount newcomer =
        SandboxAccount::standard(sandbox_demo::noPasswordUuid, sandbox_demo::noPasswordEmail, QStringLiteral("NEW2QX"));
    newcomer.id = 10002;
    state.store.addAccount(newcomer);

    SandboxAccount team = demo;
    team.id = 10003;
    team.uuid = sandbox_demo::teamUuid;
    team.email = sandbox_demo::teamEmail;
    team.password = sandbox_demo::teamPassword;
    team.groupID = 31;
    team.groupName = QStringLiteral("Acme Engineering");
    team.companyID = 12;
    team.companyName = QStringLiteral("Acme Networks");
    team.platform = QStringLiteral("business");
    team.queryPlatform = QStringLiteral("business");
    team.routerName = QStringLiteral("router-acme");
    team.isToB = true;
    team.inviteCode = QStringLiteral("ACME5R");
    team.inviteSuccessNum = 0;
    team.rewardDays = 0;
    state.store.addAccount(team);

    addDevice(state, sandbox_demo::uuid, QStringLiteral("sbx-device-office-pc"), QStringLiteral("Office-PC"),
              QStringLiteral("Windows 11 Pro 23H2"), QStringLiteral("windows"), true, 3);
    addDevice(state, sandbox_demo::uuid, QStringLiteral("sbx-device-pixel"), QStringLiteral("Pixel 8"),
              QStringLiteral("Android 14"), QStringLiteral("androidOfficial"), false, 45);
    addDevice(state, sandbox_demo::teamUuid, QStringLiteral("sbx-device-macbook"), QStringLiteral("MacBook Air"),
              QStringLiteral("macOS 14.4"), QStringLiteral("mac"), true, 1);

    // The node code matches a catalogue entry, so that location is among the demo account's
    // favourites.
    state.store.addFavorite(SandboxFavorite{sandbox_demo::uuid, QStringLiteral("jp-tyo-01"), QStringLiteral("Japan"),
                                            QStringLiteral("Tokyo")});
}

// Fills the state in a fixed order: accounts, locations, connection configurations, then versions
// and IP information.
void seedDemoData(SandboxState &state)
{
    seedAccounts(state);
    seedCatalogue(state);
    seedConnectionConfigs(state);
    seedVersionsAndIpInfo(state);
}
