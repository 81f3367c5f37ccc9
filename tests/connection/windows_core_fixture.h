#pragma once
// The Windows variant on the simulated system layer: the stand-in core
// installed under the core's file name in an install folder with a blank in
// its path, a registry kept in this case's folder, an adapter table the
// stand-in can write to, and the core control with short waits.

#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "connection/core_control.h"
#include "connection/windows/windows_core_control.h"
#include "global/global_state.h"
#include "platform/platform.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/windows_reg_utils.h"
#include "platform/windows/windows_system.h"
#include "support/test_support.h"
#include "tools/encrypt_utils.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

class WindowsCoreTest : public TrevoTest {
public: // the helpers serve tables of cases too
    void SetUp() override
    {
        TrevoTest::SetUp();
        Platform::setCurrent(PlatformKind::Windows);
        m_assets = tempPath(QStringLiteral("Program Files/Trevo/data"));
        PathConstant::setAssetsDirForTesting(m_assets);
        PathConstant::initWith(m_assets + QStringLiteral("/.config/trevo"));
        QDir().mkpath(configDir());
        QDir().mkpath(tempPath(QStringLiteral("Desktop")));
        waitFor(LocalStorage::init());
        installCore();
        qputenv("TREVO_STANDIN_ADAPTER_TABLE", adapterTable().toUtf8());
        useSystem(tempPath(QStringLiteral("registry.json")));
        auto control = std::make_unique<WindowsCoreControl>();
        m_control = control.get();
        WindowsCoreControl::Timings timings;
        timings.adapterWaitMs = 4000;
        timings.adapterPollMs = 200;
        m_control->setTimingsForTesting(timings);
        CoreControl::setInstanceForTesting(std::move(control));
        setMixedPort(freePort());
    }

    void TearDown() override
    {
        m_api->terminateAllChildren();
        qunsetenv("TREVO_STANDIN_ADAPTER_TABLE");
        TrevoTest::TearDown();
    }

    // A simulated system over the registry file `registryFile` (a later
    // "start" of the client uses the same file).
    void useSystem(const QString &registryFile)
    {
        win32::SimulatedApi::Options options;
        options.registryFile = registryFile.toStdString();
        options.adapterTableFile = adapterTable().toStdString();
        options.desktopFolder = tempPath(QStringLiteral("Desktop")).toStdWString();
        auto api = std::make_unique<win32::SimulatedApi>(options);
        if (m_api)
            m_api->terminateAllChildren();
        m_api = api.get();
        WindowsSystem::setInstance(std::make_unique<WindowsSystem>(std::move(api)));
    }

    QString adapterTable() const { return tempPath(QStringLiteral("adapters.tsv")); }
    QString corePath() const { return PathConstant::windowsExeFilePath(); }
    QString recordPath() const { return configDir() + QStringLiteral("/core-record.json"); }

    void installCore()
    {
        const QString standIn = qEnvironmentVariable("TREVO_STANDIN_CORE");
        ASSERT_FALSE(standIn.isEmpty()) << "TREVO_STANDIN_CORE names the stand-in core";
        QFile::remove(corePath());
        ASSERT_TRUE(QFile::copy(standIn, corePath()));
        QFile::setPermissions(corePath(), QFile::permissions(corePath()) | QFile::ExeOwner);
    }

    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

    // The core's configuration as the client writes it, with the proxy
    // password enciphered for the core.
    void setMixedPort(std::optional<quint16> port)
    {
        PickUpPointConfigResponseData config;
        if (port)
            config.mixedPort = *port;
        ConnectUtils::currentPickUpPointConfig = config;
        QJsonObject file{{QStringLiteral("proxies"),
                          QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("hk-1")},
                                                 {QStringLiteral("password"), EncryptUtils::aesEncrypt("token-1")}}}}};
        if (port)
            file.insert(QStringLiteral("mixed-port"), int(*port));
        FileUtils::writeFile(QString::fromUtf8(QJsonDocument(file).toJson()), PathConstant::configFilePath());
    }

    void setCoreControl(const QJsonObject &knobs)
    {
        FileUtils::writeFile(QString::fromUtf8(QJsonDocument(knobs).toJson()), configDir() + QStringLiteral("/core-control.json"));
    }

    // The record of the running core: the core writes it just after its
    // port opens, so it may come a moment after `connected`.
    QJsonObject runningCoreRecord()
    {
        const qint64 pid = runningCores().value(0);
        spinUntil([&] { return coreRecord().value(QStringLiteral("pid")).toInteger() == pid; }, 5000);
        return coreRecord();
    }

    QJsonObject coreRecord() const
    {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The user's own proxy setting, there before the client.
    void setUsersProxy(quint32 enable, const QString &server)
    {
        WindowsSystem &system = WindowsSystem::instance();
        system.setRegistryNumber(RegistryHive::currentUser, settingsKey(), QStringLiteral("ProxyEnable"), enable);
        system.setRegistryString(RegistryHive::currentUser, settingsKey(), QStringLiteral("ProxyServer"), server);
    }
    std::optional<quint32> proxyEnable()
    {
        return WindowsSystem::instance().registryNumber(RegistryHive::currentUser, settingsKey(), QStringLiteral("ProxyEnable"));
    }
    std::optional<QString> proxyServer()
    {
        return WindowsSystem::instance().registryString(RegistryHive::currentUser, settingsKey(), QStringLiteral("ProxyServer"));
    }
    static QString settingsKey() { return QString::fromUtf16(WindowsRegUtils::internetSettingsKey); }

    void startConnected(bool useProxy)
    {
        LocalStorage::setBool(StorageKey::isUseProxy, useProxy);
        GlobalState::instance().connectState = ConnectState::connecting();
        waitFor(m_control->startConnect());
    }

    // Ids of the cores the simulated system lists.
    QList<quint32> runningCores()
    {
        QList<quint32> ids;
        for (const auto &row : WindowsSystem::instance().wmiQuery(QStringLiteral("select * from Win32_Process"),
                                                                  {QStringLiteral("Name"), QStringLiteral("ProcessId")}))
            ids.append(row.value(QStringLiteral("ProcessId")).toUInt());
        return ids;
    }

    GlobalState &global() { return GlobalState::instance(); }

    QString m_assets;
    win32::SimulatedApi *m_api = nullptr;
    WindowsCoreControl *m_control = nullptr;
};
