#pragma once
// Fixture for code that talks to the service: a real trevo-sandbox on a
// loopback port, the environment record pointing at it, a fresh store, global
// state and navigator, and an analytics recorder.

#include "sandbox_server.h"
#include "support/recording_analytics.h"
#include "support/test_support.h"

#include <QStringList>

class ServiceTest : public TrevoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the client at another origin (for example a closed port).
    void useApiOrigin(const QString &origin);
    // Signs in with e-mail and password through the whole sequence.
    bool signIn(const QString &email = QStringLiteral("demo@trevo.dev"),
                const QString &password = QStringLiteral("Demo1234!"));
    // The operation log's messages, enciphered ones deciphered.
    QStringList logMessages() const;
    QStringList toasts() const;
    // A loopback origin where nothing listens.
    static QString closedOrigin();

    SandboxServer server;
    RecordingAnalytics *analytics = nullptr;
};
