// Starting and stopping the core through the platform's control object: no
// outcome may leave the connection state waiting.

#include "connection/core_control.h"
#include "global/global_state.h"
#include "platform/channel_utils.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/toast_utils.h"

namespace {
class CoreControlTest : public TrevoTest {
protected:
    // Clears the native side and the control instance, so the next test starts with no handler and
    // gets a new instance from init.
    void TearDown() override
    {
        ChannelUtils::setNativeSide({});
        CoreControl::setInstanceForTesting(nullptr);
        TrevoTest::TearDown();
    }
    // A native side that answers "startConnect" with `answer` (or fails when it is invalid).
    void nativeAnswers(QVariant answer)
    {
        // The handler ignores the method name. Every call, closeConnect included, gets the same
        // answer, or throws ChannelNotImplemented when the answer is invalid.
        ChannelUtils::setNativeSide([answer](QString method, QVariant) -> Task<QVariant> {
            if (!answer.isValid())
                throw ChannelNotImplemented(method);
            co_return answer;
        });
    }
};
} // namespace

TEST_F(CoreControlTest, ChannelStartOutcomeBecomesTheConnectionState)
{
    struct Case {
        const char *name;
        QVariant answer;
        ConnectState after;
        bool toast;
    };
    // A true answer connects with no toast. A false answer, and a failed call with no answer, both
    // leave the state unconnected and show "Connection failed".
    const Case cases[] = {
        {"started", true, ConnectState::connected(), false},
        {"refused", false, ConnectState::unConnected(), true},
        {"no answer", QVariant(), ConnectState::unConnected(), true},
    };
    Platform::setCurrent(PlatformKind::MacOS);
    CoreControl::init();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToastUtils::instance().resetForTesting();
        // Each case starts from connecting with the toasts cleared, so the checked state and toast
        // come only from this startConnect.
        GlobalState::instance().connectState = ConnectState::connecting();
        nativeAnswers(c.answer);
        waitFor(CoreControl::instance().startConnect());
        EXPECT_EQ(GlobalState::instance().connectState(), c.after);
        EXPECT_EQ(ToastUtils::instance().texts().contains(QStringLiteral("Connection failed")), c.toast);
    }
    nativeAnswers(QVariant());
    EXPECT_FALSE(waitFor(CoreControl::instance().closeConnect())); // a failed stop says so
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("closeConnect failed")));
}

TEST_F(CoreControlTest, PlatformWithoutACoreFailsAtOnce)
{
    // On a platform with no core, startConnect fails without any channel call: the state becomes
    // unconnected, exactly one "Connection failed" toast is shown, and the log names the platform.
    Platform::setCurrent(PlatformKind::Other);
    CoreControl::init();
    GlobalState::instance().connectState = ConnectState::connecting();
    waitFor(CoreControl::instance().startConnect());
    EXPECT_TRUE(GlobalState::instance().isUnConnected());
    EXPECT_EQ(ToastUtils::instance().texts(), QStringList{QStringLiteral("Connection failed")});
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("no proxy core on this platform (other)")));
}
