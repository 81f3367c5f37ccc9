#pragma once
// The Linux variant with the stand-in core as the real child process: the
// stand-in named as the core, a GNOME desktop of the case's own (keyfile
// backend), the core's configuration with an enciphered password and a
// free mixed port, and the core control with its real waits.

#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "connection/core_control.h"
#include "connection/linux/linux_core_control.h"
#include "connection/linux/linux_core_process.h"
#include "connection/linux/linux_network_watch.h"
#include "global/global_state.h"
#include "platform/linux/linux_session_end.h"
#include "platform/linux_desktop_fixture.h"
#include "platform/platform.h"
#include "tools/encrypt_utils.h"
#include "tools/local_storage/local_storage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <csignal>

class LinuxCoreTest : public LinuxDesktopTest {
public:
    void SetUp() override
    {
        LinuxDesktopTest::SetUp();
        Platform::setCurrent(PlatformKind::Linux);
        QDir().mkpath(configDir());
        waitFor(LocalStorage::init());
        m_standIn = qEnvironmentVariable("TREVO_STANDIN_CORE");
        ASSERT_FALSE(m_standIn.isEmpty()) << "TREVO_STANDIN_CORE names the stand-in core";
        LinuxCoreProcess::setCorePathForTesting(m_standIn);
        CoreControl::init();
        m_control = LinuxCoreControl::current();
        ASSERT_NE(m_control, nullptr) << "the Linux variant runs its own core control";
        setMixedPort(freePort());
        LocalStorage::setBool(StorageKey::isUseProxy, true);
    }

    void TearDown() override
    {
        CoreControl::setInstanceForTesting(nullptr); // ends a core still running
        LinuxCoreProcess::setCorePathForTesting({});
        LinuxSessionEnd::uninstallForTesting();
        LinuxNetworkWatch::instance().resetForTesting();
        LinuxDesktopTest::TearDown();
    }

    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

    // The core's configuration as the client writes it, the proxy password enciphered for the core.
    void setMixedPort(quint16 port)
    {
        PickUpPointConfigResponseData config;
        config.mixedPort = port;
        ConnectUtils::currentPickUpPointConfig = config;
        const QJsonObject file{{QStringLiteral("mixed-port"), int(port)},
                               {QStringLiteral("proxies"),
                                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("hk-1")},
                                                       {QStringLiteral("password"), EncryptUtils::aesEncrypt("token-1")}}}}};
        FileUtils::writeFile(QString::fromUtf8(QJsonDocument(file).toJson()), PathConstant::configFilePath());
    }
    quint16 mixedPort() const { return quint16(*ConnectUtils::currentPickUpPointConfig->mixedPort); }

    void setCoreControl(const QJsonObject &knobs)
    {
        FileUtils::writeFile(QString::fromUtf8(QJsonDocument(knobs).toJson()), configDir() + QStringLiteral("/core-control.json"));
    }

    void startConnected()
    {
        GlobalState::instance().connectState = ConnectState::connecting();
        waitFor(m_control->startConnect());
    }

    // The record of the running core: written just after its port opens, so
    // it may come a moment after `connected`.
    QJsonObject runningCoreRecord()
    {
        const qint64 pid = pidFileValue();
        spinUntil([&] { return coreRecord().value(QStringLiteral("pid")).toInteger() == pid; }, 5000);
        return coreRecord();
    }
    QJsonObject coreRecord() const
    {
        QFile file(configDir() + QStringLiteral("/core-record.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QString pidFile() const { return configDir() + QStringLiteral("/core.pid"); }
    qint64 pidFileValue() const { return FileUtils::readFile(pidFile()).trimmed().toLongLong(); }

    // Whether the process still runs (a zombie of ours has ended).
    static bool processRuns(qint64 pid)
    {
        const QString stat = FileUtils::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.isEmpty() && !stat.section(QLatin1Char(')'), -1).trimmed().startsWith(QLatin1Char('Z'));
    }

    GlobalState &global() { return GlobalState::instance(); }

    QString m_standIn;
    LinuxCoreControl *m_control = nullptr;
};
