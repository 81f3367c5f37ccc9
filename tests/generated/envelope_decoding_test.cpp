// The answer envelopes decode their payloads as the service sends them.

#include "module/base_response_entity.h"
#include "module/check_version_response_entity.h"
#include "module/device_list_response_entity.h"
#include "module/encryption_response_entity.h"
#include "module/favorite_locations_response_entity.h"
#include "module/get_token_response_entity.h"
#include "module/group_rule_response_entity.h"
#include "module/invite_register_response_entity.h"
#include "module/pick_up_point_config_response_entity.h"
#include "module/sign_in_v2_response_entity.h"

#include <gtest/gtest.h>

namespace {
// The fixture mixes the forms the service may send: ports and sizes as numbers or text, booleans
// as text or 1, dashed keys, a proxy with every key beside one with few, and an unknownKey that
// must be dropped.
const char *const kPickUpPointConfig = R"({
  "code": "OK", "msg": "", "requestId": "req-9", "success": true,
  "data": {
    "proxies": [
      {"name": "p1", "server": "a.example", "sni": "a.example", "udp": true, "password": "ignored",
       "router-id": "r-1", "source": "src-1", "port": 443, "pingPort": "80", "type": "trojan",
       "skip-cert-verify": false, "smux": {"enable": true, "concurrency": 8, "idle-timeout": "30"},
       "alpn": ["h2", "http/1.1"], "router-level": "2", "is-default": false},
      {"name": "p2", "server": "b.example", "port": "8443", "is-default": "true", "skip-cert-verify": 1}
    ],
    "tun": {"enable": false, "auto-detect-interface": true, "dns-hijack": false, "auto-route": true},
    "mode": "rule",
    "dns": {"default-nameserver": ["1.1.1.1"], "enhanced-mode": "fake-ip", "listen": "0.0.0.0:53",
            "enable": true, "nameserver": ["8.8.8.8", "9.9.9.9"], "fake-ip-range": "198.18.0.1/16"},
    "mixed-port": 7890, "log-level": "info", "external-controller": "127.0.0.1:9090", "socks-port": "7891",
    "speedTestConfig": {"uploadFileSize": 1024, "downloadFileSize": 2048, "pingTimes": 3},
    "securityDns": ["https://dns.example/dns-query"],
    "unknownKey": {"ignored": true}
  }
})";
} // namespace

TEST(EnvelopeDecoding, PickUpPointConfigWithProxiesDnsAndTun)
{
    // Dashed keys such as "mixed-port" land in camelCase fields, and the text "7891" for
    // socks-port is read as a number.
    const auto answer = PickUpPointConfigResponseEntity::fromJson(Json::parse(kPickUpPointConfig));
    EXPECT_EQ(answer.requestId, QStringLiteral("req-9"));
    EXPECT_EQ(answer.success, true);
    ASSERT_TRUE(answer.data.has_value());
    const auto &config = *answer.data;

    EXPECT_EQ(config.mixedPort, 7890);
    EXPECT_EQ(config.socksPort, 7891);
    EXPECT_EQ(config.logLevel, QStringLiteral("info"));
    EXPECT_EQ(config.externalController, QStringLiteral("127.0.0.1:9090"));
    EXPECT_EQ(config.mode, QStringLiteral("rule"));
    EXPECT_EQ(config.securityDns, QList<QString>{"https://dns.example/dns-query"});
    ASSERT_TRUE(config.speedTestConfig.has_value());
    EXPECT_EQ(config.speedTestConfig->pingTimes, 3);

    ASSERT_TRUE(config.proxies.has_value());
    ASSERT_EQ(config.proxies->size(), 2);
    const auto &first = config.proxies->at(0);
    EXPECT_EQ(first.port, QStringLiteral("443")); // an integer port becomes its decimal text
    EXPECT_EQ(first.routerId, QStringLiteral("r-1"));
    // The text "2" for router-level and "30" for idle-timeout are both read as integers.
    EXPECT_EQ(first.routerLevel, 2);
    EXPECT_EQ(first.skipCertVerify, false);
    EXPECT_EQ(first.isDefault, false);
    EXPECT_EQ(first.alpn, (QList<QString>{"h2", "http/1.1"}));
    ASSERT_TRUE(first.smux.has_value());
    EXPECT_EQ(first.smux->enable, true);
    EXPECT_EQ(first.smux->concurrency, 8);
    EXPECT_EQ(first.smux->idleTimeout, 30);

    const auto &second = config.proxies->at(1);
    // The second proxy sends is-default as the text "true" and skip-cert-verify as 1; both read as
    // true.
    EXPECT_EQ(second.isDefault, true);
    EXPECT_EQ(second.skipCertVerify, true);
    // Keys absent from the input leave the optional fields empty, whether a nested record such as
    // smux or plain text such as sni.
    EXPECT_EQ(second.smux, std::nullopt);
    EXPECT_EQ(second.sni, std::nullopt);

    ASSERT_TRUE(config.dns.has_value());
    EXPECT_EQ(config.dns->enhancedMode, QStringLiteral("fake-ip"));
    EXPECT_EQ(config.dns->fakeIpRange, QStringLiteral("198.18.0.1/16"));
    // Lists of servers decode element by element in the order they were sent.
    EXPECT_EQ(config.dns->defaultNameserver, QList<QString>{"1.1.1.1"});
    EXPECT_EQ(config.dns->nameserver, (QList<QString>{"8.8.8.8", "9.9.9.9"}));
    ASSERT_TRUE(config.tun.has_value());
    EXPECT_EQ(config.tun->autoDetectInterface, true);
    EXPECT_EQ(config.tun->autoRoute, true);
    EXPECT_EQ(config.tun->dnsHijack, false);
    EXPECT_EQ(config.tun->enable, false);
}

TEST(EnvelopeDecoding, PickUpPointConfigEncodesWithTheServiceKeysInOrder)
{
    const auto answer = PickUpPointConfigResponseEntity::fromJson(Json::parse(kPickUpPointConfig));
    // Encoding the decoded answer lets the test collect each object's keys in the order toJson
    // wrote them.
    const Json encoded = answer.toJson();

    std::vector<std::string> envelopeKeys, dataKeys, proxyKeys, dnsKeys;
    for (const auto &[k, v] : encoded.items())
        envelopeKeys.push_back(k);
    for (const auto &[k, v] : encoded["data"].items())
        dataKeys.push_back(k);
    // The second proxy is used because its input had only five keys, so the full list below must
    // come from the class, not from the input.
    for (const auto &[k, v] : encoded["data"]["proxies"][1].items())
        proxyKeys.push_back(k);
    for (const auto &[k, v] : encoded["data"]["dns"].items())
        dnsKeys.push_back(k);

    EXPECT_EQ(envelopeKeys, (std::vector<std::string>{"code", "msg", "requestId", "success", "data"}));
    // The fixture's unknownKey is gone, and the other keys keep the service's dashed names.
    EXPECT_EQ(dataKeys, (std::vector<std::string>{"proxies", "tun", "mode", "dns", "mixed-port", "log-level",
                                                  "external-controller", "socks-port", "speedTestConfig",
                                                  "securityDns"}));
    // Keys the second proxy never sent are still written, with null values.
    EXPECT_EQ(proxyKeys, (std::vector<std::string>{"name", "server", "sni", "udp", "password", "router-id", "source",
                                                   "port", "pingPort", "type", "skip-cert-verify", "smux", "alpn",
                                                   "router-level", "is-default"}));
    EXPECT_EQ(dnsKeys, (std::vector<std::string>{"default-nameserver", "enhanced-mode", "listen", "enable",
                                                 "nameserver", "fake-ip-range"}));
    EXPECT_EQ(encoded["data"]["tun"].dump(),
              R"({"enable":false,"auto-detect-interface":true,"dns-hijack":false,"auto-route":true})");
    // idle-timeout arrived as the text "30" and is written back as the number 30, since the field
    // holds an integer.
    EXPECT_EQ(encoded["data"]["proxies"][0]["smux"].dump(), R"({"enable":true,"concurrency":8,"idle-timeout":30})");
    // The second proxy's absent smux is written as null rather than left out.
    EXPECT_TRUE(encoded["data"]["proxies"][1]["smux"].is_null());
}

TEST(EnvelopeDecoding, DeviceListWithItsDevices)
{
    // The first device sends deviceID as a number and the second as text; the second also omits
    // isCurrent and sends isOnline as "0".
    const auto answer = DeviceListResponseEntity::fromJson(Json::parse(R"({
      "code": "OK", "msg": "done", "success": true,
      "data": [
        {"isCurrent": true, "code": "dev-1", "deviceID": 11, "isOnline": true, "name": "Laptop", "os": "Linux",
         "type": "pc", "updatedAt": 1700000000, "userUuid": "u-1", "loginDate": 1690000000},
        {"code": "dev-2", "deviceID": "12", "isOnline": "0", "name": "Phone", "os": "Android 14",
         "type": "android", "updatedAt": 1700000001, "userUuid": "u-1", "loginDate": 1690000001}
      ]})"));
    EXPECT_EQ(*answer.code, QStringLiteral("OK"));
    EXPECT_EQ(*answer.msg, QStringLiteral("done"));
    EXPECT_TRUE(*answer.success);
    ASSERT_EQ(answer.data->size(), 2);
    EXPECT_EQ(answer.data->at(0).isCurrent, true);
    // A numeric deviceID is stored as its decimal text.
    EXPECT_EQ(*answer.data->at(0).deviceID, QStringLiteral("11"));
    // The missing isCurrent falls back to its default false.
    EXPECT_EQ(answer.data->at(1).isCurrent, false);
    // The text "0" reads as false.
    EXPECT_EQ(*answer.data->at(1).isOnline, false);
    EXPECT_EQ(*answer.data->at(1).os, QStringLiteral("Android 14"));
    EXPECT_EQ(*answer.data->at(1).loginDate, 1690000001);
}

TEST(EnvelopeDecoding, EncryptionAnswerAndItsMissingPayload)
{
    const auto answer = EncryptionResponseEntity::fromJson(
        Json::parse(R"({"code":"OK","data":{"ciphertext":"QUJD"},"msg":"","success":true})"));
    EXPECT_EQ(*answer.data->ciphertext, QStringLiteral("QUJD"));

    // An error answer without data still decodes; only reaching into the missing payload fails.
    const auto withoutData = EncryptionResponseEntity::fromJson(Json::parse(R"({"code":"E","msg":"m","success":false})"));
    EXPECT_FALSE(*withoutData.success);
    // The -> on the unset data throws before ciphertext is reached.
    EXPECT_THROW((void)withoutData.data->ciphertext, FieldNotInitializedError);

    // Here data is present but empty, so the failure moves to the unset ciphertext inside it.
    const auto emptyPayload = EncryptionResponseEntity::fromJson(Json::parse(R"({"data":{}})"));
    EXPECT_THROW((void)*emptyPayload.data->ciphertext, FieldNotInitializedError);
}

TEST(EnvelopeDecoding, ErrorAnswerThroughTheBareEnvelope)
{
    // The bare envelope reads any answer's code, msg and success, whatever its payload.
    const auto error = BaseResponseEntity::fromJson(
        Json::parse(R"({"code":"ERR_TOKEN_EXPIRED","msg":"expired","success":false,"data":null,"requestId":"r"})"));
    EXPECT_EQ(*error.code, QStringLiteral("ERR_TOKEN_EXPIRED"));
    EXPECT_EQ(*error.msg, QStringLiteral("expired"));
    EXPECT_FALSE(*error.success);
    // Encoding writes only code, msg and success: the null data and the requestId that were read
    // in are not part of this class's output.
    EXPECT_EQ(error.toJson().dump(), R"({"code":"ERR_TOKEN_EXPIRED","msg":"expired","success":false})");

    // Decoding a partial envelope succeeds; reading the missing msg throws.
    const auto partial = BaseResponseEntity::fromJson(Json::parse(R"({"code":"X"})"));
    EXPECT_THROW((void)*partial.msg, FieldNotInitializedError);
}

TEST(EnvelopeDecoding, SmallerPayloads)
{
    const auto signIn =
        SignInV2ResponseEntity::fromJson(Json::parse(R"({"code":"OK","data":{"baseToken":"bt"},"success":true})"));
    // Fields of these payloads compare directly with plain values, and an absent msg compares
    // equal to std::nullopt.
    EXPECT_EQ(signIn.data->baseToken, QStringLiteral("bt"));
    EXPECT_EQ(signIn.msg, std::nullopt);

    const auto token = GetTokenResponseEntity::fromJson(
        Json::parse(R"({"data":{"deviceCode":"d","expiresAt":"1700000000","token":"tok"}})"));
    // expiresAt arrives as text and is read as a number.
    EXPECT_EQ(token.data->expiresAt, 1700000000);
    EXPECT_EQ(token.data->token, QStringLiteral("tok"));

    const auto favourites = FavoriteLocationsResponseEntity::fromJson(Json::parse(
        R"({"code":"OK","msg":"","requestId":"r","success":true,)"
        R"("data":[{"user_uuid":"u","znode_code":"fr-1","area":"France","city":"Paris"}]})"));
    ASSERT_EQ(favourites.data->size(), 1);
    // Snake_case keys keep their names as the fields' names.
    EXPECT_EQ(favourites.data->at(0).user_uuid, QStringLiteral("u"));
    EXPECT_EQ(favourites.data->at(0).znode_code, QStringLiteral("fr-1"));

    const auto invite = InviteRegisterResponseEntity::fromJson(Json::parse(
        R"({"data":{"inviteRegisterCode":"C","inviteRegisterUrl":"https://x/i/C","inviteSuccessNum":3,)"
        R"("rewardDays":"6","inviteGiftHour":48}})"));
    // rewardDays "6" is read as 6.
    EXPECT_EQ(invite.data->rewardDays, 6);
    EXPECT_EQ(invite.data->inviteGiftHour, 48);

    const auto rules = GroupRuleResponseEntity::fromJson(Json::parse(
        R"({"code":"OK","data":{"companyRule":["DOMAIN,x,smart"],"defaultRule":["GEOIP,CN,DIRECT","MATCH,smart"],)"
        R"("groupID":4,"version":"2","killSwitch":false},"msg":"","success":true})"));
    EXPECT_EQ(rules.data->defaultRule, (QList<QString>{"GEOIP,CN,DIRECT", "MATCH,smart"}));
    // version "2" is read as 2.
    EXPECT_EQ(rules.data->version, 2);
    EXPECT_EQ(rules.data->killSwitch, false);
}

TEST(EnvelopeDecoding, CheckVersionListOfRequiredRecords)
{
    const auto answer = CheckVersionResponseEntity::fromJson(Json::parse(R"({
      "code":"OK","msg":"","success":true,
      "data":[{"apkMd5":"m","apkSize":10,"createdAt":"2024","downloadURL":"https://x/u.zip","id":1,
               "minVersionCode":"","modifyContent":"fixes","type":"win","updateStatus":1,"updatedAt":"2024",
               "versionCode":12,"versionName":"1.2.0"}]})"));
    ASSERT_EQ(answer.data->size(), 1);
    const auto &version = answer.data->at(0);
    EXPECT_EQ(*version.versionName, QStringLiteral("1.2.0"));
    // An empty minVersionCode is a set value, so reading it gives an empty string instead of
    // throwing.
    EXPECT_EQ(*version.minVersionCode, QString());
    EXPECT_EQ(*version.versionCode, 12);
    // Every field of the single version is present, so encoding the whole answer does not throw.
    EXPECT_NO_THROW((void)answer.toJson());
}
