#pragma once
// A Linux desktop of the case's own: gsettings on its keyfile backend and
// kioslaverc, both under the case's XDG_CONFIG_HOME, a chosen
// XDG_CURRENT_DESKTOP and no session bus unless a case starts one. The
// user's real settings are never reached.

#include "platform/linux/linux_gsettings.h"
#include "support/test_support.h"
#include "tools/file_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

class LinuxDesktopTest : public TrevoTest {
public:
    void SetUp() override
    {
        TrevoTest::SetUp();
        // m_saved gets one entry per variable, in kVariables order, with nullopt for an unset one
        // so TearDown can unset it again.
        for (const char *name : kVariables)
            m_saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
        useDesktop("GNOME");
        LinuxGsettings::setProgramForTesting({});
    }

    void TearDown() override
    {
        LinuxGsettings::setProgramForTesting({});
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (m_saved[i])
                qputenv(kVariables[i], *m_saved[i]);
            else
                qunsetenv(kVariables[i]);
        }
        TrevoTest::TearDown();
    }

    static void useDesktop(const char *names) { qputenv("XDG_CURRENT_DESKTOP", names); }

    // A GNOME proxy value as `gsettings get` prints it; `name` is "mode",
    // "autoconfig-url" or "<http|https|socks>.<host|port>".
    static QString gnome(const QString &name) { return runGsettings({QStringLiteral("get"), schemaOf(name), keyOf(name)}); }
    // `value` must be in gsettings' printed form, a quoted string like "'auto'" or a bare number
    // like "3128", because the read-back has to match it exactly.
    static void setGnome(const QString &name, const QString &value)
    {
        runGsettings({QStringLiteral("set"), schemaOf(name), keyOf(name), value});
        ASSERT_EQ(gnome(name), value);
    }

    QString kdeFile() const { return tempPath(QStringLiteral("xdg/kioslaverc")); }
    QString savedProxyFile() const { return configDir() + QStringLiteral("/saved-proxy.json"); }

    static bool ownerOnly(const QString &path)
    {
        // Equality also means no group, other or execute bit may be set.
        return QFileInfo(path).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                 | QFileDevice::WriteUser);
    }

private:
    static constexpr const char *kVariables[] = {"GSETTINGS_BACKEND", "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS",
                                                 "XDG_RUNTIME_DIR"};

    static QString schemaOf(const QString &name)
    {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // "mode" gives org.gnome.system.proxy, and "http.port" gives org.gnome.system.proxy.http.
        return QStringLiteral("org.gnome.system.proxy") + (dot < 0 ? QString() : QLatin1Char('.') + name.left(dot));
    }
    // Without a dot, indexOf gives -1 and mid(0) keeps the whole name; "http.port" gives "port".
    static QString keyOf(const QString &name) { return name.mid(name.indexOf(QLatin1Char('.')) + 1); }

    static QString runGsettings(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStandardPaths::findExecutable(QStringLiteral("gsettings")), arguments);
        // Failures are recorded without stopping the case; trimming drops the trailing newline of
        // gsettings' output.
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    std::vector<std::optional<QByteArray>> m_saved;
};
