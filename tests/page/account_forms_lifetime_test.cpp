// The sign-up countdown with injected ticks, and form pages that close while
// their request or countdown runs (AddressSanitizer reports any later touch).

#include "account_forms_fixture.h"

#include "page/device_list/device_list_logic.h"
#include "page/forget_password/forget_password_logic.h"
#include "page/set_password/set_password_logic.h"
#include "page/sign_up/sign_up_logic.h"
#include "sandbox_seed.h"
#include "session/login_utils.h"
#include "tools/dialog_utils.h"

namespace {
// Sets only the method, path and delay, so the matching request is held back by delayMs, which
// defaults to 300 ms on a POST.
SandboxFault slow(const QString &path, int delayMs = 300, QByteArray method = "POST")
{
    SandboxFault fault;
    fault.method = std::move(method);
    fault.path = path;
    fault.delayMs = delayMs;
    return fault;
}
// The sign-up send-code path, the fixture's kApi prefix followed by the endpoint.
const QString kSendCode = QStringLiteral("/norvale/api/base/register/email/sendCode");
} // namespace

TEST_F(AccountFormsTest, CountdownRunsSixtySecondsOnInjectedTicks)
{
    ManualTickers tickers;
    SignUpLogic logic(nullptr, tickers.factory());
    SignUpState &s = logic.state();
    EXPECT_EQ(s.sendButtonText(), QStringLiteral("Send verification code"));
    s.emailController = QStringLiteral("fresh@trevo.dev");
    waitFor(logic.sendCode());
    // A successful send makes exactly one ticker, and the label then starts at 60s.
    ASSERT_EQ(tickers.running(), 1u);
    EXPECT_EQ(s.sendButtonText(), QStringLiteral("60s"));
    EXPECT_FALSE(s.sendButtonEnable());

    // While counting, the button does nothing.
    logic.tapSendCode();
    drainEvents(50);
    EXPECT_EQ(server.recordedRequests(kSendCode).size(), 1);

    QStringList labels;
    // Each tick takes one second off. Tick 1 gives "59s" and tick 59 gives "1s".
    for (int i = 0; i < 59; ++i) {
        tickers.tick();
        labels << s.sendButtonText();
    }
    EXPECT_EQ(labels.first(), QStringLiteral("59s"));
    EXPECT_EQ(labels.last(), QStringLiteral("1s"));
    EXPECT_TRUE(s.isCountdown());
    // The 60th tick ends the countdown and destroys its ticker.
    tickers.tick(); // the sixtieth second
    EXPECT_FALSE(s.isCountdown());
    EXPECT_TRUE(s.sendButtonEnable());
    // The counter is back at 60, ready for the next send.
    EXPECT_EQ(s.countdownSeconds(), 60);
    EXPECT_EQ(s.sendButtonText(), QStringLiteral("Send verification code"));
    EXPECT_EQ(tickers.running(), 0u);
}

TEST_F(AccountFormsTest, SecondSendRestartsTheOneCountdown)
{
    ManualTickers tickers;
    SignUpLogic logic(nullptr, tickers.factory());
    logic.state().emailController = QStringLiteral("fresh@trevo.dev");
    // Two presses while the first request is still out: both succeed.
    server.injectFault(slow(kSendCode, 50));
    server.injectFault(slow(kSendCode, 1000));
    Task<void> first = logic.sendCode();
    Task<void> second = logic.sendCode();
    waitFor(std::move(first));
    for (int i = 0; i < 10; ++i)
        tickers.tick();
    // Ten ticks of the first countdown take it from 60 to 50 before the second answer lands.
    EXPECT_EQ(logic.state().countdownSeconds(), 50);
    waitFor(std::move(second));
    // Two tickers were made, but only one is running. The restart destroyed the first ticker, and
    // its destructor removed it from the live set.
    EXPECT_EQ(tickers.made, 2);
    EXPECT_EQ(tickers.running(), 1u);
    EXPECT_EQ(logic.state().countdownSeconds(), 60);
    tickers.tick();
    // A single tick moves 60 to 59. Two live countdowns would have taken two seconds off.
    EXPECT_EQ(logic.state().countdownSeconds(), 59); // one step per tick: one countdown
}

TEST_F(AccountFormsTest, RealTimerCountsDownAndStopsWithThePage)
{
    // A real-timer factory from the test support, instead of hand ticks.
    auto logic = std::make_unique<SignUpLogic>(nullptr, timerTickers(2));
    logic->state().emailController = QStringLiteral("fresh@trevo.dev");
    waitFor(logic->sendCode());
    EXPECT_TRUE(logic->isTimerRunning());
    // Waits up to 5000 ms for the real countdown to end by itself.
    EXPECT_TRUE(spinUntil([&] { return !logic->state().isCountdown(); }, 5000));
    EXPECT_FALSE(logic->isTimerRunning());

    waitFor(logic->sendCode());
    ASSERT_TRUE(logic->isTimerRunning());
    logic->onClose();
    EXPECT_FALSE(logic->isTimerRunning());
    // The counter is read after onClose. If it is unchanged 30 ms later, the timer really stopped.
    const int seconds = logic->state().countdownSeconds();
    drainEvents(30);
    EXPECT_EQ(logic->state().countdownSeconds(), seconds);

    // Starts a countdown and destroys the logic while it runs. A timer left firing into the freed
    // logic during the drain would be caught by AddressSanitizer.
    logic->startCountdown();
    logic.reset(); // closed mid-countdown: its timer goes with it
    drainEvents(30);
}

TEST_F(AccountFormsTest, PagesClosedDuringTheirRequestAreNotTouchedAgain)
{
    {
        // Sign-up: the code is sent, but no countdown starts on a closed page.
        ManualTickers tickers;
        auto logic = std::make_unique<SignUpLogic>(nullptr, tickers.factory());
        logic->state().emailController = QStringLiteral("fresh@trevo.dev");
        server.injectFault(slow(kSendCode));
        Task<void> sending = logic->sendCode();
        // The page is destroyed while the delayed request is still out.
        logic.reset();
        waitFor(std::move(sending));
        EXPECT_EQ(tickers.made, 0);
        // The mail was still sent once, but no ticker was created for the closed page.
        EXPECT_EQ(server.mailbox(QStringLiteral("fresh@trevo.dev")).size(), 1);
    }
    {
        // Forgotten password: the step of a closed page is not advanced.
        auto logic = std::make_unique<ForgetPasswordLogic>();
        logic->state().emailController = sandbox_demo::email;
        server.injectFault(slow(QStringLiteral("/norvale/api/base/clientUser/forgetPwd/send")));
        Task<void> sending = logic->_sendEmail();
        logic.reset();
        waitFor(std::move(sending));
        // No dialog may open for the destroyed page.
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    }
    // An account without a password, so that initPwd succeeds.
    LoginUtils::SignInArgs args; // an account without a password
    args.baseToken = server.state().sessions.issueBaseToken(sandbox_demo::noPasswordUuid);
    args.type = QStringLiteral("google");
    ASSERT_TRUE(waitFor(LoginUtils::signIn(args)));
    {
        // Set password: a closed page does not close the page below it.
        open({"/account", "/setPassword"});
        auto logic = std::make_unique<SetPasswordLogic>();
        logic->state().newPasswordController = QStringLiteral("Brand9new!");
        logic->state().confirmPasswordController = QStringLiteral("Brand9new!");
        server.injectFault(slow(QStringLiteral("/norvale/api/clientUser/initPwd")));
        Task<void> setting = logic->setPwd();
        logic.reset();
        // Pops the route by hand, as closing the page would. The late success may still show its
        // toast, but it must not pop /account.
        Navigator::instance().back();
        waitFor(std::move(setting));
        EXPECT_TRUE(toasts().contains(QStringLiteral("Set success")));
        EXPECT_EQ(routes(), (QStringList{"/main", "/account"}));
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    }
    {
        // Device list: the answer of a closed page goes nowhere.
        auto logic = std::make_unique<DeviceListLogic>();
        // The device list is fetched by GET, so the fault has to name that method to match.
        server.injectFault(slow(QStringLiteral("/norvale/api/device/list"), 300, "GET"));
        Task<void> loading = logic->getDeviceList();
        logic.reset();
        waitFor(std::move(loading));
        // The answer arrives after the logic is destroyed and opens no dialog.
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    }
}
