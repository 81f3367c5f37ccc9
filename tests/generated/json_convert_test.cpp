// The conversion rules of JsonConvert, seen through real entity fields where
// the client has one of that type.

#include "generated/json/base/json_convert_content.h"
#include "module/user_info_response_entity.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
// A record with the field kinds that no service entity happens to use.
struct ConvertProbe {
    // Only this field is read from text that is not a number ("x1"), so the real-number rule is
    // shown inside a record as well as through convert<double>.
    std::optional<double> ratio;
    // Takes any JSON value, but the map test expects only an object to be kept; arrays, text and
    // numbers leave it empty.
    std::optional<Json> extra;
    // Comes last so each test can check that a failed field before it does not stop the fields
    // after it from being read.
    std::optional<QString> after;

    // The tuple order is the order toJson writes keys in, as the dump in the map test shows:
    // ratio, extra, after.
    static constexpr auto fields()
    {
        using T = ConvertProbe;
        return std::make_tuple(field("ratio", &T::ratio), field("extra", &T::extra), field("after", &T::after));
    }
    TREVO_ENTITY(ConvertProbe)
};

// Deliberately left out of the registry: nested use must fail softly.
struct UnregisteredPart {
    std::optional<QString> name;
    static constexpr auto fields() { return std::make_tuple(field("name", &UnregisteredPart::name)); }
    TREVO_ENTITY(UnregisteredPart)
};

// Holds the unregistered type as a nested field, with a text field after it. The parent still
// fills label, and stderr names the nested type as unimplemented.
struct HolderOfUnregistered {
    std::optional<UnregisteredPart> part;
    std::optional<QString> label;
    static constexpr auto fields()
    {
        using T = HolderOfUnregistered;
        return std::make_tuple(field("part", &T::part), field("label", &T::label));
    }
    TREVO_ENTITY(HolderOfUnregistered)
};

// Builds a body with code OK and msg fine, sets one more key and parses it, so the cases differ
// only in that key. A key named code or msg would overwrite the preset value.
UserInfoResponseEntity envelopeWith(const char *key, const Json &value)
{
    Json body = {{"code", "OK"}, {"msg", "fine"}};
    body[key] = value;
    return UserInfoResponseEntity::fromJson(body);
}
} // namespace

// expected is nullopt where the field must stay empty; name is both the generated test name and
// what PrintTo shows.
struct BoolCase {
    const char *name;
    Json value;
    std::optional<bool> expected;
};

// Lets gtest print a failing case by its name instead of the raw bytes of a struct that holds a
// Json.
void PrintTo(const BoolCase &c, std::ostream *os) { *os << c.name; }

class BooleanConversion : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BooleanConversion, SuccessFieldFollowsTheTextRule)
{
    const auto &c = GetParam();
    // The success field of the envelope is read with the same boolean rule as any other field, so
    // the envelope stands in for a direct convert<bool>.
    EXPECT_EQ(envelopeWith("success", c.value).success, c.expected) << c.name;
}

// Only the text "1", the integer 1, JSON true and the text "true" give true. "yes", "True", 0,
// "0", false and 2 give false, and null leaves the field empty.
INSTANTIATE_TEST_SUITE_P(JsonConvert, BooleanConversion,
                         ::testing::Values(BoolCase{"TextOne", "1", true}, BoolCase{"IntegerOne", 1, true},
                                           BoolCase{"JsonTrue", true, true}, BoolCase{"TextTrue", "true", true},
                                           BoolCase{"TextYes", "yes", false}, BoolCase{"CapitalTrue", "True", false},
                                           BoolCase{"IntegerZero", 0, false}, BoolCase{"TextZero", "0", false},
                                           BoolCase{"JsonFalse", false, false}, BoolCase{"IntegerTwo", 2, false},
                                           BoolCase{"Null", nullptr, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

struct IntegerCase {
    const char *name;
    Json value;
    std::optional<qint64> expected;
};

void PrintTo(const IntegerCase &c, std::ostream *os) { *os << c.name; }

class IntegerConversion : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerConversion, GroupIdReadsTextAndTruncatesReals)
{
    const auto &c = GetParam();
    // email follows groupID so every case, failing or not, can also check that the next field is
    // still read.
    const auto user = UserInfoResponseData::fromJson(Json{{"groupID", c.value}, {"email", "a@b.c"}});
    EXPECT_EQ(user.groupID, c.expected) << c.name;
    // A failed field never stops the fields after it.
    EXPECT_EQ(user.email, QStringLiteral("a@b.c"));
}

// Reals, in JSON or as text, are cut towards zero: 42.9 gives 42 and "-42.9" gives -42, while
// "1e3" gives 1000. Booleans and objects are refused, unlike the boolean rule, which takes
// integers. The largest qint64 survives, but anything past it, as unsigned, text or real, gives
// none.
INSTANTIATE_TEST_SUITE_P(
    JsonConvert, IntegerConversion,
    ::testing::Values(IntegerCase{"Text", "42", 42}, IntegerCase{"JsonInteger", 42, 42},
                      IntegerCase{"Real", 42.9, 42}, IntegerCase{"RealText", "42.9", 42},
                      IntegerCase{"NegativeRealTruncatesTowardsZero", "-42.9", -42},
                      IntegerCase{"ExponentText", "1e3", 1000}, IntegerCase{"NotANumber", "abc", std::nullopt},
                      IntegerCase{"Boolean", true, std::nullopt}, IntegerCase{"Object", Json::object(), std::nullopt},
                      IntegerCase{"Largest", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
                      // Past the range of a 64-bit integer nothing sensible can be kept.
                      IntegerCase{"UnsignedTooLarge", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
                      IntegerCase{"TextTooLarge", "99999999999999999999", std::nullopt},
                      IntegerCase{"RealTooLarge", 1e30, std::nullopt}, IntegerCase{"TextNaN", "nan", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(JsonConvert, RealFieldsReadTextAndIntegersAndRejectOtherText)
{
    const auto &convert = jsonConvert();
    // Text and JSON integers both read as reals. Text that is not a plain number, "inf" included,
    // is refused, and null gives none.
    EXPECT_EQ(convert.convert<double>(Json("3.5")), 3.5);
    EXPECT_EQ(convert.convert<double>(Json(3)), 3.0);
    EXPECT_EQ(convert.convert<double>(Json(-0.25)), -0.25);
    EXPECT_EQ(convert.convert<double>(Json("abc")), std::nullopt);
    EXPECT_EQ(convert.convert<double>(Json("inf")), std::nullopt);
    EXPECT_EQ(convert.convert<double>(Json(nullptr)), std::nullopt);

    // _asT itself fails on such text; convert turns that into none.
    EXPECT_THROW(convert._asT<double>(Json("3,5")), std::exception);

    // A bad ratio leaves only that field empty; after is still read.
    const auto probe = ConvertProbe::fromJson(Json{{"ratio", "x1"}, {"after", "kept"}});
    EXPECT_EQ(probe.ratio, std::nullopt);
    EXPECT_EQ(probe.after, QStringLiteral("kept"));
}

TEST(JsonConvert, FailedConversionPrintsOneDiagnosticLine)
{
    // Captures stderr so the diagnostic can be checked: it must start with "asT<double> " and
    // contain the text that failed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(jsonConvert().convert<double>(Json("abc")), std::nullopt);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.rfind("asT<double> ", 0), 0u) << printed;
    EXPECT_NE(printed.find("abc"), std::string::npos) << printed;
}

TEST(JsonConvert, TextFieldsTakeTheTextFormOfNumbersAndBooleans)
{
    // Numbers and booleans become their text form. 1234567890123 stays exact beyond 32 bits, 12.5
    // becomes "12.5" and false becomes "false"; non-ASCII text is kept as is.
    EXPECT_EQ(UserInfoResponseData::fromJson(Json{{"token", 1234567890123}}).token, QStringLiteral("1234567890123"));
    EXPECT_EQ(UserInfoResponseData::fromJson(Json{{"token", 12.5}}).token, QStringLiteral("12.5"));
    EXPECT_EQ(UserInfoResponseData::fromJson(Json{{"token", false}}).token, QStringLiteral("false"));
    EXPECT_EQ(UserInfoResponseData::fromJson(Json{{"token", "ü-τ"}}).token, QStringLiteral("ü-τ"));
}

TEST(JsonConvert, MapFieldKeepsTheObjectWithItsKeyOrderAndRejectsOtherValues)
{
    // The keys z, a, m are not in sorted order, so both dumps show that extra and toJson keep
    // insertion order. The missing ratio is written as null rather than left out.
    const Json body = Json::parse(R"({"extra":{"z":1,"a":[true,null],"m":{"k":"v"}},"after":"x"})");
    const auto probe = ConvertProbe::fromJson(body);
    ASSERT_TRUE(probe.extra.has_value());
    EXPECT_EQ(probe.extra->dump(), R"({"z":1,"a":[true,null],"m":{"k":"v"}})");
    EXPECT_EQ(probe.toJson().dump(), R"({"ratio":null,"extra":{"z":1,"a":[true,null],"m":{"k":"v"}},"after":"x"})");

    // Arrays, text and numbers are not maps: extra stays empty while after is still read.
    for (const Json &notAMap : {Json::array({1, 2}), Json("text"), Json(3)}) {
        const auto p = ConvertProbe::fromJson(Json{{"extra", notAMap}, {"after", "x"}});
        EXPECT_EQ(p.extra, std::nullopt) << notAMap.dump();
        EXPECT_EQ(p.after, QStringLiteral("x"));
    }
}

TEST(JsonConvert, NestedEntityFromANonObjectLeavesTheFieldEmpty)
{
    // An array holding an object is still not an object, so data stays empty each time; code and
    // msg show the rest of the envelope is read.
    for (const Json &value : {Json("text"), Json(5), Json::array({Json::object()}), Json(true)}) {
        const auto envelope = envelopeWith("data", value);
        EXPECT_EQ(envelope.data, std::nullopt) << value.dump();
        EXPECT_EQ(envelope.code, QStringLiteral("OK"));
        EXPECT_EQ(envelope.msg, QStringLiteral("fine"));
    }

    // With an object, the nested record is read by its own rules: the text "7" in groupID becomes
    // 7.
    const auto envelope = envelopeWith("data", Json{{"email", "x@y.z"}, {"groupID", "7"}});
    ASSERT_TRUE(envelope.data.has_value());
    EXPECT_EQ(envelope.data->email, QStringLiteral("x@y.z"));
    EXPECT_EQ(envelope.data->groupID, 7);
}

TEST(JsonConvert, NestedEntityOfAnUnregisteredClassStaysEmpty)
{
    testing::internal::CaptureStderr();
    // part is a valid object, so the failure comes from the unregistered type itself and not from
    // the kind of value; label after it is still read.
    const auto holder = HolderOfUnregistered::fromJson(Json{{"part", {{"name", "n"}}}, {"label", "l"}});
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(holder.part, std::nullopt);
    EXPECT_EQ(holder.label, QStringLiteral("l"));
    EXPECT_NE(printed.find("UnregisteredPart unimplemented"), std::string::npos) << printed;
}

TEST(JsonConvert, NonObjectTopLevelGivesAnEmptyRecord)
{
    // A top-level array gives a default record, equal field by field to UserInfoResponseData{}.
    const auto user = UserInfoResponseData::fromJson(Json::array({1, 2}));
    EXPECT_EQ(user, UserInfoResponseData{});
}
