#pragma once
// Demo data the sandbox starts with.

#include <QString>

struct SandboxState;

// The seeded accounts, for tests and the README.
namespace sandbox_demo {
inline const QString email = QStringLiteral("demo@trevo.dev");
inline const QString password = QStringLiteral("Demo1234!");
inline const QString uuid = QStringLiteral("7d3c2a10-5e4b-4c8a-9f21-0a1b2c3d4e01");

// Signed up through the browser: no password yet.
inline const QString noPasswordEmail = QStringLiteral("newcomer@trevo.dev");
inline const QString noPasswordUuid = QStringLiteral("7d3c2a10-5e4b-4c8a-9f21-0a1b2c3d4e02");

// A company account.
inline const QString teamEmail = QStringLiteral("team@acme.example");
inline const QString teamPassword = QStringLiteral("Team5678!");
inline const QString teamUuid = QStringLiteral("7d3c2a10-5e4b-4c8a-9f21-0a1b2c3d4e03");
} // namespace sandbox_demo

void seedDemoData(SandboxState &state);

// The parts of the seed, one file each.
void seedAccounts(SandboxState &state);
void seedCatalogue(SandboxState &state);
void seedConnectionConfigs(SandboxState &state);
void seedVersionsAndIpInfo(SandboxState &state);

// Points every seeded configuration's proxies at the exit relay's port.
void pointProxiesAtRelay(SandboxState &state, quint16 relayPort);
