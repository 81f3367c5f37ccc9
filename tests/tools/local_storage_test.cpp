/*
 * Tests the local preference store. On Linux it is a single JSON file at windowsSpFilePath; on
 * macOS it is LocalStorageAndroid's preferences interface. The fixture resets the store, and
 * reopen resets and initialises it again, which acts like a restart that reloads from disk. Cases
 * cover missing, empty, malformed and unwritable files, key order and removal, lazy decoding in
 * getObj, kept types, file permissions and numbers outside the integer range.
 */
#include "config/path_constant.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/local_storage/local_storage.h"
#include "tools/local_storage/local_storage_android.h"
#include "tools/local_storage/local_storage_windows.h"
#include "tools/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
class Storage : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        LocalStorage::resetForTesting();
    }
    void reopen()
    {
        LocalStorage::resetForTesting();
        // init is a task, so waitFor runs the event loop until the store has loaded.
        waitFor(LocalStorage::init());
    }
    void writeStoreFile(const QByteArray &content)
    {
        // A fresh case has no config directory yet (the first test checks this), so it is created
        // before the file is written.
        QDir().mkpath(configDir());
        QFile file(PathConstant::windowsSpFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when it goes out of scope, so the content is on disk before the caller
        // reopens the store.
        file.write(content);
    }
};
} // namespace

TEST_F(Storage, MissingFileStartsEmptyAndFirstWriteCreatesIt)
{
    ASSERT_FALSE(QFileInfo::exists(configDir()));
    reopen();
    // Absent keys read as an empty string, false and 0.
    EXPECT_EQ(LocalStorage::getString(StorageKey::account), QString());
    EXPECT_FALSE(LocalStorage::getBool(StorageKey::isUseProxy));
    EXPECT_EQ(LocalStorage::getInt(QStringLiteral("count")), 0);

    EXPECT_TRUE(LocalStorage::setString(StorageKey::account, QStringLiteral("a@b.co")));
    EXPECT_TRUE(LocalStorage::setBool(StorageKey::isUseProxy, true));
    EXPECT_TRUE(LocalStorage::setInt(QStringLiteral("count"), 7));
    // Keys keep their insertion order in the file, and each StorageKey is written under its stored
    // name, such as "account_key".
    EXPECT_EQ(FileUtils::readFile(PathConstant::windowsSpFilePath()),
              QStringLiteral(R"({"account_key":"a@b.co","isUseProxy":true,"count":7})"));
    // No temporary file is left beside the store.
    EXPECT_EQ(QDir(configDir()).entryList(QDir::Files), QStringList{QStringLiteral("config_sp.json")});

    reopen();
    EXPECT_EQ(LocalStorage::getString(StorageKey::account), QStringLiteral("a@b.co"));
    EXPECT_TRUE(LocalStorage::getBool(StorageKey::isUseProxy));
    EXPECT_EQ(LocalStorage::getInt(QStringLiteral("count")), 7);
}

TEST_F(Storage, EmptyOrNonObjectFilesStartEmpty)
{
    // None of these contents is a JSON object: an empty file, an array and a bare string each
    // leave the store empty.
    for (const QByteArray &content : {QByteArray(), QByteArray("[1,2]"), QByteArray("\"text\"")}) {
        writeStoreFile(content);
        reopen();
        EXPECT_FALSE(LocalStorage::hasKey(StorageKey::account)) << content.constData();
    }
}

TEST_F(Storage, UnreadableFileIsKeptAsideAndTheStartGoesOn)
{
    // Truncated JSON: the file is kept aside under a ".unreadable-" suffix, the problem is logged,
    // and the store starts empty.
    writeStoreFile("{\"account_key\": \"half-writ");
    reopen();
    EXPECT_FALSE(LocalStorage::hasKey(StorageKey::account));
    const QStringList kept = QDir(configDir()).entryList({QStringLiteral("config_sp.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(FileUtils::readFile(configDir() + QStringLiteral("/") + kept.first()),
              QStringLiteral("{\"account_key\": \"half-writ"));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("config_sp.json is not valid JSON")));

    // The next write creates a fresh config_sp.json beside the kept copy.
    LocalStorage::setString(StorageKey::account, QStringLiteral("new"));
    reopen();
    EXPECT_EQ(LocalStorage::getString(StorageKey::account), QStringLiteral("new"));
}

TEST_F(Storage, RemoveRewritesTheFileEvenForAnAbsentKey)
{
    reopen();
    LocalStorage::setString(StorageKey::connectType, QStringLiteral("location"));
    // Deleting the file behind the store shows that remove writes out the whole in-memory map,
    // even for a key that was never stored.
    QFile::remove(PathConstant::windowsSpFilePath());
    EXPECT_TRUE(LocalStorage::remove(QStringLiteral("never_written_key")));
    EXPECT_EQ(FileUtils::readFile(PathConstant::windowsSpFilePath()),
              QStringLiteral(R"({"connect_type_key":"location"})"));
    LocalStorage::remove(StorageKey::connectType);
    // Removing the last key leaves an empty object "{}", not a deleted file.
    EXPECT_EQ(FileUtils::readFile(PathConstant::windowsSpFilePath()), QStringLiteral("{}"));
}

TEST_F(Storage, FailedWriteIsLoggedAndTheValueLivesInMemory)
{
    reopen();
    // A directory where the data file should be: the store cannot be written.
    ASSERT_TRUE(QDir().mkpath(PathConstant::windowsSpFilePath()));
    // The write reports false, yet the value stays readable from memory.
    EXPECT_FALSE(LocalStorage::setString(StorageKey::account, QStringLiteral("kept")));
    EXPECT_EQ(LocalStorage::getString(StorageKey::account), QStringLiteral("kept"));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("Error saving preferences to disk: ")));
}

TEST_F(Storage, GetObjGivesTheDefaultWithoutDecodingAnAbsentKey)
{
    reopen();
    int conversions = 0;
    // convert counts its calls so the test can show that an absent key is never decoded.
    const std::function<QString(const nlohmann::ordered_json &)> convert = [&](const nlohmann::ordered_json &j) {
        ++conversions;
        return QString::fromStdString(j.at("city").get<std::string>());
    };
    EXPECT_EQ(LocalStorage::getObj<QString>(StorageKey::selectedLocation, QStringLiteral("none"), convert),
              QStringLiteral("none"));
    EXPECT_EQ(conversions, 0);
    // The value is stored as raw text; getObj parses it as JSON before passing it to convert,
    // which is then called once.
    LocalStorage::setString(StorageKey::selectedLocation, QStringLiteral(R"({"city":"Tokyo"})"));
    EXPECT_EQ(LocalStorage::getObj<QString>(StorageKey::selectedLocation, QStringLiteral("none"), convert),
              QStringLiteral("Tokyo"));
    EXPECT_EQ(conversions, 1);
}

TEST_F(Storage, PreferencesStoreOfMobileAndMacKeepsTypes)
{
    Platform::setCurrent(PlatformKind::MacOS);
    reopen();
    // On macOS the store is the preferences interface, not the JSON file.
    EXPECT_EQ(LocalStorage::localStorageInterface(), &LocalStorageAndroid::instance());
    LocalStorage::setBool(StorageKey::notificationPermission, true);
    LocalStorage::setString(StorageKey::ignoreUpdate, QStringLiteral("1.2.0"));
    LocalStorage::setString(QStringLiteral("digits"), QStringLiteral("123"));
    reopen();
    EXPECT_TRUE(LocalStorage::getBool(StorageKey::notificationPermission));
    EXPECT_EQ(LocalStorage::getString(StorageKey::ignoreUpdate), QStringLiteral("1.2.0"));
    EXPECT_EQ(LocalStorage::getString(QStringLiteral("digits")), QStringLiteral("123"));
    // The stored text "123" is not converted: getInt reads 0 for a string value.
    EXPECT_EQ(LocalStorage::getInt(QStringLiteral("digits")), 0); // a text is not a number
    LocalStorage::remove(StorageKey::ignoreUpdate);
    reopen();
    EXPECT_FALSE(LocalStorage::hasKey(StorageKey::ignoreUpdate));
    // The macOS variant never creates the JSON file.
    EXPECT_FALSE(QFileInfo::exists(PathConstant::windowsSpFilePath()));
}

// The store keeps the remembered password: a new file is owner-only, and an
// existing readable one is tightened at its next write.
TEST_F(Storage, StoreFileIsOwnerOnlyAndAnOpenOneIsTightenedOnWrite)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Any group or other bit counts as too open.
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;

    reopen();
    LocalStorage::setString(StorageKey::password, QStringLiteral("sealed"));
    const auto created = QFile::permissions(PathConstant::windowsSpFilePath());
    EXPECT_EQ(created & ownerOnly, ownerOnly);
    EXPECT_EQ(created & others, QFileDevice::Permissions{});

    // Loosens the file to owner plus group and other read, then reopens the store and writes
    // another key to trigger the tightening.
    ASSERT_TRUE(QFile::setPermissions(PathConstant::windowsSpFilePath(),
                                      ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    reopen();
    LocalStorage::setString(StorageKey::account, QStringLiteral("demo@trevo.dev"));
    EXPECT_EQ(QFile::permissions(PathConstant::windowsSpFilePath()) & others, QFileDevice::Permissions{});
    // Tightening the permissions keeps the earlier value.
    EXPECT_EQ(LocalStorage::getString(StorageKey::password), QStringLiteral("sealed"));
}

// A store file can hold any JSON number; one outside the integer range reads
// as 0 instead of an undefined conversion (found by fuzz/fuzz_stored_files).
TEST_F(Storage, NumbersOutsideTheIntegerRangeReadAsZero)
{
    // Values beyond qint64 read as 0, the exact limits are kept, and fractions truncate toward
    // zero: 42.9 reads 42, and -7.5 reads -7.
    const struct {
        const char *stored;
        qint64 read;
    } cases[] = {{"1e300", 0},
                 {"-1e300", 0},
                 {"18446744073709551615", 0},
                 {"9223372036854775807", std::numeric_limits<qint64>::max()},
                 {"-9223372036854775808", std::numeric_limits<qint64>::min()},
                 {"42.9", 42},
                 {"-7.5", -7}};
    for (const auto &c : cases) {
        // Each row overwrites the file and reopens the store, so no value carries over from the
        // previous row.
        writeStoreFile(QByteArray("{\"count\": ") + c.stored + "}");
        reopen();
        EXPECT_EQ(LocalStorage::getInt(QStringLiteral("count")), c.read) << c.stored;
    }
}
