/*
 * Checks how ConnectUtils::handleConfig writes the core configuration file. Each platform gets its
 * own file name and form: JSON with an enciphered password, or TOML with the token plain. The file
 * is owner-only, and no stray file or token is left behind. A failed build writes nothing and
 * keeps an earlier file. A sign-out while a build is suspended leaves no token on disk.
 * clearConfig truncates the file and reports false when the path cannot be written. The ConfigFile
 * helpers inspect permission bits and list unexpected files in the configuration directory.
 */
#include "common/async.h"
#include "config/path_constant.h"
#include "connection/core_config_fixture.h"
#include "tools/encrypt_utils.h"
#include "tools/file_utils.h"

#include <QDir>
#include <QFileInfo>

namespace {
class ConfigFile : public CoreConfigTest {
protected:
    static bool ownerOnly(const QString &path)
    {
        const auto p = QFileInfo(path).permissions();
        // Any group or other bit fails the check: 0600 passes, 0640 does not.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
    }
    // Files of the configuration directory other than the store, the log and
    // the two configuration files (a left-over temporary file, for example).
    QStringList strayFiles() const
    {
        // Hidden files are listed too, so a dot-named temporary file left by a write would be
        // counted.
        QStringList names = QDir(configDir()).entryList(QDir::Files | QDir::Hidden);
        for (const char *expected : {"config_sp.json", "operation.txt", "config.yaml", "netspeed.toml"})
            names.removeAll(QString::fromLatin1(expected));
        return names;
    }
};
} // namespace

TEST_F(ConfigFile, EachPlatformGetsItsFormOwnerOnly)
{
    // A fixed hook answer keeps each build independent of the host's network adapters.
    ConnectUtils::defaultInterfaceName = []() -> Task<QString> { co_return QStringLiteral("eth0"); };
    struct Case {
        PlatformKind kind;
        const char *fileName;
        bool json; // else TOML
    };
    const Case cases[] = {
        {PlatformKind::Windows, "config.yaml", true}, {PlatformKind::MacOS, "config.yaml", true},
        {PlatformKind::Android, "netspeed.toml", false}, {PlatformKind::IOS, "netspeed.toml", false},
        {PlatformKind::Linux, "config.yaml", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName + std::string(c.json ? " json " : " toml ") + Platform::osName().toStdString());
        // usePlatform also replaces the device information and resets the device cache, so each
        // case builds with answers for its own platform.
        usePlatform(c.kind);
        cacheAnswers(serviceConfigJson());
        ASSERT_TRUE(waitFor(ConnectUtils::handleConfig(ConnectType::smart())));
        const QString path = PathConstant::configFilePath();
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.fileName));
        EXPECT_TRUE(ownerOnly(path));
        const QString text = FileUtils::readFile(path);
        if (c.json) {
            const Json file = Json::parse(text.toStdString());
            // The JSON form carries the password enciphered; deciphering it must give back the
            // token signed in by the fixture.
            EXPECT_EQ(EncryptUtils::aesDecrypt(QString::fromStdString(file["proxies"][0]["password"].get<std::string>())),
                      QStringLiteral("token-123"));
        } else {
            // The TOML form starts with the port line and keeps the token in plain text.
            EXPECT_TRUE(text.startsWith(QStringLiteral("port = ")));
            EXPECT_TRUE(text.contains(QStringLiteral("password = \"token-123\"")));
        }
        // Removing the file makes the next case write afresh and leaves only the expected names
        // for the stray-file check.
        QFile::remove(path);
    }
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(operationLogText().contains(QStringLiteral("token-123")));
}

TEST_F(ConfigFile, AFailedBuildWritesNothingAndKeepsThePreviousFile)
{
    struct Case {
        const char *what;
        std::function<void(Json &)> spoil;
        ConnectType type;
    };
    // Each case makes the build fail in its own way: nothing cached, a non-numeric proxy port,
    // location mode with no saved location, and a socks port above 65535.
    const Case cases[] = {
        {"no cached configuration", nullptr, ConnectType::smart()},
        {"a proxy port that is not a number", [](Json &c) { c["proxies"][1]["port"] = "4a3"; }, ConnectType::smart()},
        {"location mode without a stored location", [](Json &) {}, ConnectType::location()},
        {"a local port out of range", [](Json &c) { c["socks-port"] = 70000; }, ConnectType::smart()},
    };
    // The two platforms write different file names and forms, so both write paths are checked for
    // failure.
    for (const auto kind : {PlatformKind::Windows, PlatformKind::Android}) {
        usePlatform(kind);
        const QString path = PathConstant::configFilePath();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what + std::string(" on ") + Platform::osName().toStdString());
            const auto failingBuild = [&] {
                // Clearing first matters for the case with a null spoil: nothing is cached again,
                // so the build fails for lack of an answer.
                ConnectUtils::clearCachedResponses();
                if (c.spoil) {
                    Json config = serviceConfigJson();
                    c.spoil(config);
                    cacheAnswers(config);
                }
                // Only log text appended after this point is searched, so a message from an
                // earlier case cannot satisfy the check.
                const qsizetype logBefore = operationLogText().size();
                EXPECT_FALSE(waitFor(ConnectUtils::handleConfig(c.type)));
                EXPECT_TRUE(operationLogText().mid(logBefore).contains(QStringLiteral("core configuration not written")));
            };

            // First with no file present: a failed build must not create one.
            QFile::remove(path);
            failingBuild();
            EXPECT_FALSE(QFileInfo::exists(path));

            // Then over a good file: a failed build must leave its content byte for byte and leave
            // no temporary file.
            cacheAnswers(serviceConfigJson());
            ASSERT_TRUE(waitFor(ConnectUtils::handleConfig(ConnectType::smart())));
            const QString before = FileUtils::readFile(path);
            failingBuild();
            EXPECT_EQ(FileUtils::readFile(path), before);
            EXPECT_TRUE(strayFiles().isEmpty());
        }
    }
}

TEST_F(ConfigFile, ASignOutDuringTheBuildWritesNoTokenBack)
{
    usePlatform(PlatformKind::IOS);
    // The device questions take a moment, as a real native side does.
    ChannelUtils::setNativeSide([](QString method, QVariant) -> Task<QVariant> {
        co_await delay(30);
        co_return method == QLatin1String("isiOSAppOnMac") ? QVariant(false) : QVariant();
    });
    cacheAnswers(serviceConfigJson());
    Task<bool> build = ConnectUtils::handleConfig(ConnectType::smart());
    ASSERT_FALSE(build.isReady());
    ConnectUtils::clearCachedResponses(); // what sign-out does
    // The file is emptied while the build waits; the build then returns false instead of writing
    // the token back.
    ASSERT_TRUE(ConnectUtils::clearConfig());
    EXPECT_FALSE(waitFor(std::move(build)));
    EXPECT_EQ(FileUtils::readFile(PathConstant::configFilePath()), QString());
}

TEST_F(ConfigFile, ClearConfigEmptiesTheFile)
{
    usePlatform(PlatformKind::Windows);
    cacheAnswers(serviceConfigJson());
    ASSERT_TRUE(waitFor(ConnectUtils::handleConfig(ConnectType::smart())));
    ASSERT_FALSE(FileUtils::readFile(PathConstant::configFilePath()).isEmpty());
    EXPECT_TRUE(ConnectUtils::clearConfig());
    EXPECT_TRUE(QFileInfo::exists(PathConstant::configFilePath()));
    // The file is truncated, not removed: it still exists, has size zero and keeps owner-only
    // permissions.
    EXPECT_EQ(QFileInfo(PathConstant::configFilePath()).size(), 0);
    EXPECT_TRUE(ownerOnly(PathConstant::configFilePath()));

    // A configuration path that cannot be written (a directory stands there).
    QFile::remove(PathConstant::configFilePath());
    // A directory at the file's path makes the write impossible; the failure shows as false and a
    // log line.
    ASSERT_TRUE(QDir().mkpath(PathConstant::configFilePath()));
    EXPECT_FALSE(ConnectUtils::clearConfig());
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("clearConfig failed")));
}
