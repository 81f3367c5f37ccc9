#pragma once
#include "common/task.h"
#include "config/enum_obj.h"
#include "connection/core_config_records.h"
#include "module/drop_off_points_response_entity.h"
#include "module/group_rule_response_entity.h"
#include "module/pick_up_point_config_response_entity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// Why a core configuration file could not be built (see "Core configuration
// file" below). Its text names the cause and never holds a token or the file.
class ConfigBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection engine's shared operations: the stored choice of connect
// type and exit location, the last configuration and rules received, and
// the building of the core's configuration file.
class ConnectUtils {
public:
    // ---- Stored choice ----
    // The stored location; a record with every field absent when none is
    // stored or the stored text cannot be decoded (one log line then).
    static DropOffPointsResponseArray getSelectedLocation();
    static void saveSelectedLocation(const DropOffPointsResponseArray &location);
    // "smart", "location" or "strategy"; any other stored text reads as smart.
    static ConnectType getConnectType();
    static void saveConnectType(const ConnectType &type);

    // ---- Last service answers (cleared on sign-out) ----
    static std::optional<PickUpPointConfigResponseData> currentPickUpPointConfig;
    static std::optional<GroupRuleResponseData> currentGroupRule;
    static void clearCachedResponses();

    // Deciphers with the signed-in user's per-user key. Throws CipherError.
    static QString handleDecryptConfig(const QString &cipherText);

    // ---- Core configuration file ----
    // The file the proxy core reads, built as a chain of steps:
    //   cached service answer -> rules (handleRules: company rules, then the
    //   mode) -> proxies with the exit override (handleProxies /
    //   handleProxiesOld) -> ports, tun and the rest -> one whole write.
    // Windows and macOS get the JSON form ("config.yaml", the service's key
    // style, password enciphered); every other platform the TOML form.
    //
    // Failures: the building steps throw ConfigBuildError (no cached
    // configuration, a proxy port that is not a number, location mode without
    // a stored location, no free local port, ...). The handleConfig* calls
    // catch every failure, write one operation-log line and answer false; the
    // file on disk is then exactly what it was before (the write is a
    // temporary file and a rename). True means the complete file is in place,
    // readable by its owner only. The file's content is never logged: it
    // holds the user's token.
    static Task<bool> handleConfig(ConnectType type);
    static Task<bool> handleConfigNew(ConnectType type);
    // Also sets the cached answer's tun "enable" to not "isUseProxy" (a
    // missing tun object is created), so later builds see the same value.
    static Task<bool> handleConfigOld(ConnectType type);

    // The TOML form. Throws ConfigBuildError.
    static Task<QString> transConfig(ConnectType type);
    // The JSON form; the proxies' password is the token, enciphered with
    // EncryptUtils::aesEncrypt when `encryptPassword`. Throws ConfigBuildError.
    static Task<QString> transConfigOld(ConnectType type, bool encryptPassword);

    // The rule list: the cached default rules with the company rules put
    // before the first "GEO" rule (else before the first "MATCH,smart" rule,
    // else left out); location mode then drops every "GEO" rule.
    static QStringList handleRules(const ConnectType &type);
    // One core proxy per service proxy, in order, with the exit override on the
    // default proxy. Throws ConfigBuildError.
    static QList<TomlConfigProxies> handleProxies(const ConnectType &type,
                                                  const QList<PickUpPointConfigResponseDataProxies> &proxies,
                                                  const QString &token);
    static QList<ConnectConfigProxies> handleProxiesOld(const ConnectType &type,
                                                        const QList<PickUpPointConfigResponseDataProxies> &proxies,
                                                        const QString &token);

    // The TOML form's (port, socks_port). On Android a port that another
    // program holds is replaced by a random free one; elsewhere both pass
    // unchanged. A socks port of 0 (the service asked for none) stays 0.
    // Throws ConfigBuildError when no free port can be found.
    static std::pair<int, int> getPorts(int defaultPort, int socksPort);
    // The JSON form's socks port, by the same rule.
    static int getSocksPort(int socksPort);
    // The size of all four socket buffers of the TOML form.
    static Task<int> _buffer();

    // Empties the file (sign-out). False, with a log line, when that fails.
    static bool clearConfig();

    // The platform client's name of the default network interface (Windows,
    // macOS). Set at start-up; unset, or a task that throws, counts as a
    // failed lookup: logged, reported as a test event, and "" is written.
    static std::function<Task<QString>()> defaultInterfaceName;
};
