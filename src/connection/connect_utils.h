#pragma once
#include "config/enum_obj.h"
#include "module/drop_off_points_response_entity.h"
#include "module/group_rule_response_entity.h"
#include "module/pick_up_point_config_response_entity.h"

#include <QString>
#include <optional>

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
};
