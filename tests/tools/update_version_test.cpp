// Version order and the update decision.

#include "page/update_download/update_download_dialog_state.h"
#include "support/test_support.h"
#include "tools/local_storage/local_storage.h"
#include "tools/update_utils.h"

#include <cmath>

TEST(CompareVersion, OrderOfDottedVersions)
{
    const struct {
        const char *a;
        const char *b;
        // The sign of the comparison as -1, 0 or 1, or no value when some part is not a number.
        std::optional<int> order;
    } cases[] = {
        {"1.2.3", "1.2.3", 0},
        {"1.2", "1.2.0", 0},   // missing parts count as zero
        {"1.2.0.0", "1.2", 0},
        {"1.2.1", "1.2", 1},   // a remaining part above zero decides
        {"1.2", "1.2.1", -1},
        {"1.10", "1.9", 1},    // numbers, not texts
        {"2.0", "10.0", -1},
        {"1.3", "1.2.9", 1},   // the first differing position decides
        {"0", "0.0.1", -1},
        {"abc", "abc", 0},     // equal texts are equal before anything is parsed
        {"1.a", "1.2", std::nullopt},
        {"1.2", "1.2.x", std::nullopt}, // also in the remaining parts
        {"1..2", "1.0.2", std::nullopt},
        {"", "1", std::nullopt},
        {"1.2 ", "1.2", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateUtils::compareVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " vs " << c.b;
}

class CheckNeedUpdateTest : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        // Decisions read the stored declined version, so storage is initialised before each case.
        waitFor(LocalStorage::init());
    }
};

TEST_F(CheckNeedUpdateTest, DecisionCodes)
{
    const struct {
        const char *own;
        const char *minimum;
        const char *newest;
        const char *ignored; // stored declined version, null = none
        // Whether a stored declined version that matches can suppress the update.
        bool judgeIgnore;
        // No value when a comparison the decision needs cannot be made.
        std::optional<QString> code;
    } cases[] = {
        // The declined version is looked at first, even below the minimum.
        {"1.0.0", "1.5", "2.0", "2.0", true, UpdateCode::none},
        {"1.0.0", "1.5", "2.0", "2.0", false, UpdateCode::forced},
        {"1.0.0", "", "2.1", "2.0", true, UpdateCode::optional}, // a newer version is offered again
        {"1.2", "", "1.2.0", nullptr, true, UpdateCode::none},
        {"1.2.3", "1.3", "1.4", nullptr, false, UpdateCode::forced},
        {"1.2.3", "1.2", "1.4", nullptr, false, UpdateCode::optional},
        {"1.0.0", "", "99.0", nullptr, false, UpdateCode::optional}, // no minimum never forces
        {"1.4.0", "1.2", "1.4", nullptr, true, UpdateCode::none},
        {"1.0.0", "1.x", "2.0", nullptr, false, std::nullopt},
        {"1.0.0", "", "1.0-beta", nullptr, false, std::nullopt},
        {"1.0.0", "", "2.0-beta", nullptr, false, UpdateCode::optional}, // decided before the bad part
    };
    for (const auto &c : cases) {
        // Cleared for each case so a declined version from an earlier case does not carry over.
        LocalStorage::remove(StorageKey::ignoreUpdate);
        if (c.ignored)
            UpdateUtils::saveIgnoreVersionName(QString::fromLatin1(c.ignored));
        CheckVersionResponseData record;
        record.minVersionCode = QString::fromLatin1(c.minimum);
        record.versionName = QString::fromLatin1(c.newest);
        EXPECT_EQ(UpdateUtils::decide(QString::fromLatin1(c.own), record, c.judgeIgnore), c.code)
            << c.own << " / min " << c.minimum << " / newest " << c.newest << " / ignored "
            << (c.ignored ? c.ignored : "-") << " / judge " << c.judgeIgnore;
    }
}

TEST(UpdateProgress, TwoDecimalsWithoutTrailingZerosAndNoValueWithoutATotal)
{
    // The text is received divided by total, with at most two decimals and no trailing zeros. For
    // example, 999/1000 rounds to "1", 7/100 gives "0.07", and a total of zero or below gives
    // empty text.
    const struct {
        qint64 received;
        qint64 total;
        const char *text;
    } cases[] = {
        {1, 2, "0.5"}, {2, 2, "1"}, {1, 3, "0.33"}, {2, 3, "0.67"}, {0, 10, "0"},
        {999, 1000, "1"}, {7, 100, "0.07"}, {5, -1, ""}, {5, 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateUtils::progressText(c.received, c.total), QString::fromLatin1(c.text))
            << c.received << "/" << c.total;

    UpdateDownloadDialogState state;
    state.progress = 0.42;
    // The 0..1 progress becomes a whole percentage: 0.42 gives 42 and 0.07 gives 7.
    EXPECT_EQ(state.percent(), 42);
    state.progress = 0.07;
    EXPECT_EQ(state.percent(), 7);
}
