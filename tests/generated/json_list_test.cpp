// List fields: every element must convert, or the whole list is empty.

#include "module/device_list_response_entity.h"
#include "module/group_rule_response_entity.h"
#include "module/remove_device_request_entity.h"

#include <gtest/gtest.h>

namespace {
// A complete device object. Only code varies, so list cases differ only in where the bad element
// sits.
Json device(const char *code)
{
    return Json{{"isCurrent", false}, {"code", code}, {"deviceID", "17"},   {"isOnline", true}, {"name", "Laptop"},
                {"os", "Linux"},      {"type", "pc"}, {"updatedAt", 1700}, {"userUuid", "u-1"}, {"loginDate", 1600}};
}

// Wraps a data value in a successful envelope, so the handling of data is the only thing under
// test.
Json deviceList(const Json &data)
{
    return Json{{"code", "OK"}, {"data", data}, {"msg", ""}, {"success", true}};
}
} // namespace

TEST(JsonList, OneMalformedElementEmptiesTheWholeList)
{
    testing::internal::CaptureStderr();
    // The middle element is text, not an object. The list ends up set but empty even though the
    // first and last elements are valid.
    const auto answer = DeviceListResponseEntity::fromJson(deviceList(Json::array({device("a"), "broken", device("b")})));
    const std::string printed = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(answer.data.isSet());
    EXPECT_TRUE(answer.data->isEmpty());
    EXPECT_EQ(*answer.code, QStringLiteral("OK"));
    // The diagnostic names the record type being read.
    EXPECT_EQ(printed.rfind("asT<DeviceListResponseData> ", 0), 0u) << printed;
}

TEST(JsonList, ElementsConvertWithTheScalarRules)
{
    const auto rules = GroupRuleResponseData::fromJson(
        Json{{"companyRule", Json::array({"DOMAIN,a.b,smart", 7, true})}, {"defaultRule", Json::array({"MATCH,smart"})}});
    // Elements follow the scalar text rule: 7 becomes "7" and true becomes "true".
    EXPECT_EQ(rules.companyRule, (QList<QString>{"DOMAIN,a.b,smart", "7", "true"}));
    EXPECT_EQ(rules.defaultRule, QList<QString>{"MATCH,smart"});

    // 3.7 is cut to 3 by the integer rule, and "2" is read as 2.
    const auto removal = RemoveDeviceRequestEntity::fromJson(Json{{"deviceIds", Json::array({1, "2", 3.7})}});
    EXPECT_EQ(*removal.deviceIds, (QList<qint64>{1, 2, 3}));
}

struct ListCase {
    const char *name;
    Json value;
    std::optional<QList<qint64>> expected;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class IntegerListConversion : public ::testing::TestWithParam<ListCase> {};

TEST_P(IntegerListConversion, FollowsTheListRules)
{
    const auto &c = GetParam();
    // convertListNotNull gives nullopt only for null. Any other value that is not an array, or an
    // array where one element fails (a null element too), gives an empty list rather than none.
    EXPECT_EQ(jsonConvert().convertListNotNull<qint64>(c.value), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    JsonList, IntegerListConversion,
    ::testing::Values(ListCase{"Null", nullptr, std::nullopt},
                      ListCase{"Empty", Json::array(), QList<qint64>{}},
                      ListCase{"AllConvert", Json::array({1, "2"}), QList<qint64>{1, 2}},
                      ListCase{"OneTextFails", Json::array({1, "x"}), QList<qint64>{}},
                      ListCase{"NullElementFails", Json::array({1, nullptr}), QList<qint64>{}},
                      ListCase{"ObjectIsNotAList", Json{{"a", 1}}, QList<qint64>{}},
                      ListCase{"TextIsNotAList", Json("1,2"), QList<qint64>{}},
                      ListCase{"NumberIsNotAList", Json(5), QList<qint64>{}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(JsonList, NullOrAbsentLeavesTheFieldAsItWas)
{
    // companyRule set to null and defaultRule left out both stay nullopt.
    const auto optionalList = GroupRuleResponseData::fromJson(Json{{"companyRule", nullptr}});
    EXPECT_EQ(optionalList.companyRule, std::nullopt);
    EXPECT_EQ(optionalList.defaultRule, std::nullopt);

    // A required list whose data is null stays unset, and reading it throws
    // FieldNotInitializedError instead of giving an empty list.
    const auto requiredList = DeviceListResponseEntity::fromJson(deviceList(nullptr));
    EXPECT_FALSE(requiredList.data.isSet());
    EXPECT_THROW((void)*requiredList.data, FieldNotInitializedError);
}

TEST(JsonList, NotAnArrayGivesAnEmptyList)
{
    // A single object where a list is expected gives a set but empty list, not a list of that one
    // device.
    const auto answer = DeviceListResponseEntity::fromJson(deviceList(device("single")));
    ASSERT_TRUE(answer.data.isSet());
    EXPECT_TRUE(answer.data->isEmpty());

    const auto rules = GroupRuleResponseData::fromJson(Json{{"defaultRule", "MATCH,smart"}});
    EXPECT_EQ(rules.defaultRule, QList<QString>{});
}
