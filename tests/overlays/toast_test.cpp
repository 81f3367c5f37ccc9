// Toasts go away by themselves and live apart from the dialog stack.

#include "tools/toast_utils.h"
#include "support/test_support.h"
#include "tools/dialog_utils.h"

namespace {

class ToastTest : public TrevoTest {
protected:
    // Resets both singletons after the base setup, so toasts or dialogs left by an earlier test
    // cannot change what this test sees.
    void SetUp() override
    {
        TrevoTest::SetUp();
        ToastUtils::instance().resetForTesting();
        DialogUtils::instance().resetForTesting();
    }
    // Resets before the base teardown so this test's toasts and dialogs do not reach the next
    // test.
    void TearDown() override
    {
        ToastUtils::instance().resetForTesting();
        DialogUtils::instance().resetForTesting();
        TrevoTest::TearDown();
    }
    static ToastUtils &toasts() { return ToastUtils::instance(); }
};

TEST_F(ToastTest, EachToastExpiresOnItsOwnTime)
{
    // The quick toast lasts 30 ms and the slow one 600000 ms, so during the spin only the quick
    // one can expire. The slow one still showing afterwards shows that each toast keeps its own
    // duration.
    const int quick = ToastUtils::show(QStringLiteral("copied"), 30);
    const int slow = ToastUtils::show(QStringLiteral("push message"), 600000);
    EXPECT_EQ(toasts().texts(), (QStringList{QStringLiteral("copied"), QStringLiteral("push message")}));

    ASSERT_TRUE(spinUntil([&] { return !toasts().isShown(quick); }));
    EXPECT_TRUE(toasts().isShown(slow));
    EXPECT_EQ(toasts().texts(), QStringList{QStringLiteral("push message")});
}

TEST_F(ToastTest, DefaultDurationEndsTheToastWithoutAnyCall)
{
    // No duration is passed, so the default applies. The spin allows up to 20000 ms for the count
    // to fall to zero with no dismiss call.
    const int id = ToastUtils::show(QStringLiteral("error"));
    ASSERT_TRUE(toasts().isShown(id));
    EXPECT_TRUE(spinUntil([&] { return toasts().toastCount() == 0; }, 20000));
}

TEST_F(ToastTest, ToastsAndTheDialogStackDoNotTouchEachOther)
{
    DialogUtils::showLoading();
    const int id = ToastUtils::show(QStringLiteral("Network error"));
    // Only the loading dialog is counted; the toast shown after it adds no overlay.
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 1);

    DialogUtils::dismissDialog();
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    EXPECT_TRUE(toasts().isShown(id));

    DialogUtils::showInfoDialog(QStringLiteral("still here"));
    // The toast expires while the info dialog is open, and the dialog stays on top.
    ASSERT_TRUE(spinUntil([&] { return !toasts().isShown(id); }, 20000));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 1);
    EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("still here"));
}

TEST_F(ToastTest, EmptyTextShowsNothing)
{
    // Empty text gets 0 back instead of an id, and no toast is added.
    EXPECT_EQ(ToastUtils::show(QString()), 0);
    EXPECT_EQ(toasts().toastCount(), 0);
}

} // namespace
