// The files read at start: the key-value store ("config_sp.json") and the
// user record ("userInfo.json"), as whatever bytes a crash, a disk fault or
// another program left there. Input: the store file's bytes, a zero byte,
// the user record's bytes (no zero byte: only the store file is written).
//
// The start-up path then runs: the store is loaded, the session restored,
// every stored value read as the client reads it, and one value written.
// Checked beyond the sanitizers: after that write the store file is a JSON
// object holding the new value, and a restored session has a token.

#include "fuzz_support.h"

#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "session/user_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

TREVO_FUZZ_INIT()

namespace {
const QString kKeys[] = {StorageKey::account,          StorageKey::password, StorageKey::remember,
                         StorageKey::connectType,      StorageKey::selectedLocation, StorageKey::ipInfo,
                         StorageKey::isUseProxy,       StorageKey::ignoreUpdate,     StorageKey::notificationPermission};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(FuzzSupport::report(), "%s\n", what);
    std::abort();
}

void readEveryValue()
{
    for (const QString &key : kKeys) {
        (void)LocalStorage::hasKey(key);
        (void)LocalStorage::getString(key);
        (void)LocalStorage::getBool(key);
        (void)LocalStorage::getInt(key);
    }
    (void)ConnectUtils::getSelectedLocation();
    (void)ConnectUtils::getConnectType();
    // The sign-in screen shows the remembered password deciphered.
    try {
        (void)EncryptUtils::aesDecrypt(LocalStorage::getString(StorageKey::password));
    } catch (const CipherError &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::resetSession();
    LocalStorage::resetForTesting();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype gap = input.indexOf('\0');
    FileUtils::writeBytes(gap < 0 ? input : input.left(gap), PathConstant::windowsSpFilePath());
    if (gap >= 0)
        FileUtils::writeBytes(input.mid(gap + 1), PathConstant::userInfoFilePath());

    FuzzSupport::runToEnd(LocalStorage::init());
    const bool restored = UserUtils::checkUserLogin();
    if (restored && UserUtils::getToken().isEmpty())
        fail("a session was restored without a token");
    readEveryValue();

    if (!LocalStorage::setString(StorageKey::account, QStringLiteral("fuzz@trevo.dev")))
        fail("the store could not be written");
    const QString text = FileUtils::readFile(PathConstant::windowsSpFilePath());
    const Json written = Json::parse(text.toStdString(), nullptr, false);
    if (!written.is_object() || written.value("account_key", std::string()) != "fuzz@trevo.dev")
        fail("the written store file does not hold the new value");
    if (restored)
        UserUtils::updateUserInfoFile();
    return 0;
}
