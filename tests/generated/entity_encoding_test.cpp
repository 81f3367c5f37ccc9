// Encoding: exactly the listed keys in the listed order, null for empty
// optional fields, a named failure for unset required ones.

#include "module/device_list_response_entity.h"
#include "module/drop_off_points_response_entity.h"
#include "module/ip_info_response_entity.h"
#include "module/log_entity.h"
#include "module/remove_device_request_entity.h"
#include "module/sign_in_request_entity.h"
#include "module/user_info_response_entity.h"

#include <gtest/gtest.h>

namespace {
// Parses and encodes again; the dumped text shows key order and values.
template <typename T>
std::string roundTrip(const char *text)
{
    // Decodes the text and encodes the record again; the dumped string keeps the order toJson
    // wrote, so one comparison checks key order, value types and nulls together.
    return T::fromJson(Json::parse(text)).toJson().dump();
}

// Runs the encoding and returns the key carried by the FieldNotInitializedError it throws; any
// other exception escapes, and a successful encoding yields "<no error>" so a mismatch reads
// plainly.
template <typename Fn>
std::string unsetKeyOf(Fn &&encode)
{
    try {
        encode();
    } catch (const FieldNotInitializedError &e) {
        return e.key();
    }
    return "<no error>";
}

// Sets every field the failure tests rely on, so encoding succeeds until a test resets one of
// them; isCurrent keeps its default.
DeviceListResponseData completeDevice()
{
    DeviceListResponseData d;
    d.code = QStringLiteral("dev-1");
    d.deviceID = QStringLiteral("17");
    d.isOnline = true;
    d.name = QStringLiteral("Laptop");
    d.os = QStringLiteral("Linux 6.1");
    d.type = QStringLiteral("pc");
    d.updatedAt = 1700000000;
    d.userUuid = QStringLiteral("u-1");
    d.loginDate = 1690000000;
    return d;
}
} // namespace

// A default record sets none of its values, yet all 16 keys are written, each as null, in the
// class's fixed order; the member id appears under the key "ID".
TEST(EntityEncoding, EmptyUserRecordWritesEveryKeyAsNullInOrder)
{
    EXPECT_EQ(UserInfoResponseData{}.toJson().dump(),
              R"({"ID":null,"platform":null,"queryPlatform":null,"pickUpDomain":null,"routerName":null,)"
              R"("uuid":null,"email":null,"groupID":null,"groupName":null,"companyID":null,"companyName":null,)"
              R"("pwdIsNull":null,"isToB":null,"token":null,"baseToken":null,"loginType":null})");
}

TEST(EntityEncoding, TextFormIsTheJsonText)
{
    UserInfoResponseData user;
    user.email = QStringLiteral("ä@b.c");
    user.id = 5;
    // toString gives the same JSON text that toJson produces, with the non-ASCII character kept as
    // it is rather than escaped.
    const QString text = user.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"ID":5,"platform":null,)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("email":"ä@b.c")"))) << text.toStdString();
}

TEST(EntityEncoding, UnsetRequiredFieldFailsEncodingWithItsKey)
{
    auto device = completeDevice();
    EXPECT_NO_THROW((void)device.toJson());

    device.name.reset();
    EXPECT_EQ(unsetKeyOf([&] { (void)device.toJson(); }), "name");
    try {
        (void)device.toString();
        FAIL() << "encoding an unset required field must fail";
    } catch (const FieldNotInitializedError &e) {
        // The error text names the field in single quotes, as in 'name'.
        EXPECT_NE(std::string(e.what()).find("'name'"), std::string::npos) << e.what();
    }

    // A nested record with an unset field makes the outer encoding fail too.
    DeviceListResponseEntity answer;
    answer.code = QStringLiteral("OK");
    answer.msg = QString();
    answer.success = true;
    // The first device is complete and the second lacks its name, so the failure comes from inside
    // the list and reports the inner key "name", not "data".
    answer.data = QList<DeviceListResponseData>{completeDevice(), device};
    EXPECT_EQ(unsetKeyOf([&] { (void)answer.toJson(); }), "name");

    // With nothing set, the reported key is "flag", which comes first in this request's key order,
    // as the last test shows.
    EXPECT_EQ(unsetKeyOf([] { (void)RemoveDeviceRequestEntity{}.toJson(); }), "flag");
}

TEST(EntityEncoding, ReadingAnUnsetRequiredFieldFails)
{
    const LogEntity entry = LogEntity::fromJson(Json{{"time", "2024-01-01 10:00:00.000"}});
    EXPECT_EQ(*entry.time, QStringLiteral("2024-01-01 10:00:00.000"));
    EXPECT_FALSE(entry.message.isSet());
    // Both dereferencing and member access through -> on the unset field throw, rather than
    // yielding an empty string.
    EXPECT_THROW((void)*entry.message, FieldNotInitializedError);
    EXPECT_THROW((void)entry.message->size(), FieldNotInitializedError);
    EXPECT_THROW((void)entry.toString(), FieldNotInitializedError);

    LogEntity complete = entry;
    complete.message = QStringLiteral("hello");
    // Unlike the response records, LogEntity's text form is "time:<time> message:<message>", not
    // JSON.
    EXPECT_EQ(complete.toString(), QStringLiteral("time:2024-01-01 10:00:00.000 message:hello"));
}

TEST(EntityEncoding, UnknownKeysAreIgnored)
{
    // "vip" and "nested" are not fields of the user record, and "ID" arrives as the text "3" but
    // is read as the integer 3.
    const auto user =
        UserInfoResponseData::fromJson(Json::parse(R"({"vip":true,"email":"a@b.c","nested":{"x":1},"ID":"3"})"));
    EXPECT_EQ(user.email, QStringLiteral("a@b.c"));
    EXPECT_EQ(user.id, 3);
    const Json encoded = user.toJson();
    EXPECT_FALSE(encoded.contains("vip"));
    EXPECT_FALSE(encoded.contains("nested"));
    // Only the record's own 16 keys are encoded; the unknown ones were dropped at decoding.
    EXPECT_EQ(encoded.size(), 16u);
}

TEST(EntityEncoding, DeviceRoundTripPutsKeysInOrderAndKeepsTheDefault)
{
    // Shuffled keys and no "isCurrent": the default false is written first.
    EXPECT_EQ(roundTrip<DeviceListResponseData>(
                  R"({"userUuid":"u-1","loginDate":1690000000,"name":"Laptop","code":"dev-1","deviceID":17,)"
                  R"("updatedAt":"1700000000","os":"Linux","type":"pc","isOnline":1,"extra":0})"),
              R"({"isCurrent":false,"code":"dev-1","deviceID":"17","isOnline":true,"name":"Laptop","os":"Linux",)"
              R"("type":"pc","updatedAt":1700000000,"userUuid":"u-1","loginDate":1690000000})");

    EXPECT_EQ(DeviceListResponseData{}.isCurrent, false);
    // A null isCurrent keeps the default false, while the text "1" reads as true.
    EXPECT_EQ(DeviceListResponseData::fromJson(Json{{"isCurrent", nullptr}}).isCurrent, false);
    EXPECT_EQ(DeviceListResponseData::fromJson(Json{{"isCurrent", "1"}}).isCurrent, true);

    // Cleared by code, the optional field is written as null like any other.
    auto device = completeDevice();
    // Resetting the defaulted field removes the default, so it encodes as null and not as false.
    device.isCurrent.reset();
    EXPECT_TRUE(device.toJson().at("isCurrent").is_null());
}

TEST(EntityEncoding, IpInfoWithoutSourceDecodesButCannotBeEncoded)
{
    const char *withoutSource = R"({"city":"Berlin","endIP":"5.6.7.8","country_code":"DE","request":"5.6.7.8"})";
    const auto info = IpInfoResponseEntity::fromJson(Json::parse(withoutSource));
    EXPECT_EQ(info.country_code, QStringLiteral("DE"));
    EXPECT_EQ(info.endIP, QStringLiteral("5.6.7.8"));
    // The other fields decode without source, but encoding stops at it because source is required.
    EXPECT_EQ(unsetKeyOf([&] { (void)info.toJson(); }), "source");

    // The input begins with source and ends with request; the output comes in the class's own
    // order, exactly reversed here, request first and source last.
    EXPECT_EQ(roundTrip<IpInfoResponseEntity>(
                  R"({"source":"geo","isp":"ISP","city":"Berlin","province":"BE","country_code":"DE",)"
                  R"("country":"Germany","endIP":"5.6.7.255","startIp":"5.6.7.0","request":"5.6.7.8"})"),
              R"({"request":"5.6.7.8","startIp":"5.6.7.0","endIP":"5.6.7.255","country":"Germany",)"
              R"("country_code":"DE","province":"BE","city":"Berlin","isp":"ISP","source":"geo"})");
}

TEST(EntityEncoding, LocationRoundTripKeepsNestedListsInOrder)
{
    const char *stored =
        R"({"continent":"Europe","city":"Paris","cityCode":"PAR","countryCode":"FR","country":"France",)"
        R"("ZNodeCode":"fr-1","status":"1","iconUrl":"https://x/fr.png","plat":null,"pickUpPoint":"p",)"
        R"("routerName":"r-fr","ipInfo":[{"ip":"1.2.3.4","isp":"a","port":"443","pingPort":"80"},)"
        R"({"ip":"1.2.3.5","isp":null,"port":"8443","pingPort":null}],"isFavorite":true})";
    // The stored text is already in the class's key order and keeps its nulls, also inside ipInfo,
    // so a round trip must reproduce it; parsing and dumping it gives both sides the same
    // formatting.
    EXPECT_EQ(roundTrip<DropOffPointsResponseArray>(stored), Json::parse(stored).dump());

    const auto location = DropOffPointsResponseArray::fromJson(Json::parse(stored));
    EXPECT_EQ(location.ZNodeCode, QStringLiteral("fr-1"));
    ASSERT_TRUE(location.ipInfo.has_value());
    ASSERT_EQ(location.ipInfo->size(), 2);
    EXPECT_EQ(location.ipInfo->at(1).port, QStringLiteral("8443"));
}

TEST(EntityEncoding, RequestBodiesWriteTheirKeysInOrder)
{
    SignInRequestEntity signIn;
    signIn.username = QStringLiteral("a@b.c");
    signIn.password = QStringLiteral("cipher");
    // Fields left unset in a request are written as null, so every key appears in the class's
    // order, not only username and password.
    EXPECT_EQ(signIn.toJson().dump(),
              R"({"deviceCode":null,"deviceName":null,"deviceOs":null,"deviceType":null,"flag":null,)"
              R"("password":"cipher","username":"a@b.c","verifyCode":null,"fcmToken":null})");

    RemoveDeviceRequestEntity removal;
    removal.deviceIds = QList<qint64>{42};
    removal.token = QStringLiteral("t");
    removal.flag = QStringLiteral("xtoken");
    EXPECT_EQ(removal.toJson().dump(), R"({"flag":"xtoken","token":"t","deviceIds":[42]})");
}
