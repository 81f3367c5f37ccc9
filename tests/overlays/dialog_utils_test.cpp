// The dialog and loading stack as screens and flows see it: what opens, what
// closes it, in which order callbacks run, and what reaches the operation log.

#include "overlays/dialog_stack_fixture.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {


using Kind = DialogUtils::Kind;

// Builds custom dialog content with one property, value 7, and the given named actions. The
// component URL is only compared in these tests, never loaded.
DialogContent customContent(DialogActions actions = {})
{
    DialogContent content;
    content.component = QUrl(QStringLiteral("qrc:/components/Unused.qml"));
    content.properties = {{QStringLiteral("value"), 7}};
    content.actions = std::move(actions);
    return content;
}

// Stacks info, confirm and loading, then dismisses three times. Each dismissDialog pops the
// topmost entry whatever its kind, and logs the tag it was given, or null without one.
TEST_F(DialogStackTest, DismissClosesTheTopmostOverlayEachTime)
{
    DialogUtils::showInfoDialog(QStringLiteral("first"));
    DialogUtils::showConfirmDialog({}, {}, QStringLiteral("Question"), QStringLiteral("second"));
    DialogUtils::showLoading();
    ASSERT_EQ(dialogs().overlayCount(), 3);
    EXPECT_EQ(dialogs().topKind(), Kind::loading);
    // Info and confirm dialogs both log as showDialog; loading logs as showLoading.
    EXPECT_EQ(logCount(QStringLiteral("showDialog")), 2);
    EXPECT_EQ(logCount(QStringLiteral("showLoading")), 1);

    DialogUtils::dismissDialog();
    EXPECT_EQ(dialogs().topKind(), Kind::confirm);
    EXPECT_EQ(dialogs().topText(), QStringLiteral("second"));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("dismissDialog----null")));

    DialogUtils::dismissDialog(QStringLiteral("signIn"));
    EXPECT_EQ(dialogs().topKind(), Kind::info);
    EXPECT_EQ(dialogs().topText(), QStringLiteral("first"));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("dismissDialog----signIn")));

    DialogUtils::dismissDialog();
    EXPECT_EQ(dialogs().overlayCount(), 0);
    EXPECT_FALSE(dialogs().topKind().has_value());
}

// Once the stack is empty, dismissDialog changes nothing but still writes exactly one log entry
// with the null tag.
TEST_F(DialogStackTest, DismissWithNothingOpenOnlyWritesItsLogEntry)
{
    bool closed = false;
    const int id = DialogUtils::showDialog(customContent(), true, true, [&] { closed = true; });
    DialogUtils::dismissDialog();
    ASSERT_TRUE(closed);
    ASSERT_FALSE(dialogs().isOpen(id));

    // logEntries counts entry separators, so a rise of one means exactly one new entry.
    const int entriesBefore = logEntries();
    const int nullDismissesBefore = logCount(QStringLiteral("dismissDialog----null"));
    DialogUtils::dismissDialog();
    EXPECT_EQ(dialogs().overlayCount(), 0);
    EXPECT_EQ(logEntries(), entriesBefore + 1);
    EXPECT_EQ(logCount(QStringLiteral("dismissDialog----null")), nullDismissesBefore + 1);
}

// With false as the first argument, showLoading returns 0, opens nothing and logs nothing. The
// same flag as dismissDialog's second argument leaves the loading overlay and the log as they
// were.
TEST_F(DialogStackTest, NotRealShowAndNotRealDismissLeaveModelAndLogUntouched)
{
    EXPECT_EQ(DialogUtils::showLoading(false), 0);
    EXPECT_EQ(DialogUtils::showLoading(false, QStringLiteral("Saving")), 0);
    EXPECT_EQ(dialogs().overlayCount(), 0);
    EXPECT_EQ(operationLogText(), QString());

    DialogUtils::showLoading();
    const QString logBefore = operationLogText();
    DialogUtils::dismissDialog(QString(), false);
    DialogUtils::dismissDialog(QStringLiteral("tag"), false);
    EXPECT_EQ(dialogs().overlayCount(), 1);
    EXPECT_EQ(dialogs().topKind(), Kind::loading);
    EXPECT_EQ(operationLogText(), logBefore);
}

TEST_F(DialogStackTest, LoadingKeepsTheCallersMessageOrLeavesItToTheDefault)
{
    DialogUtils::showLoading();
    // Empty means the view shows the message "loading" followed by "...".
    EXPECT_EQ(dialogs().topText(), QString());
    DialogUtils::showLoading(true, QStringLiteral("Uploading"));
    EXPECT_EQ(dialogs().topText(), QStringLiteral("Uploading"));
}

// Which gesture closes which overlay: every kind with its dismissal flags.
TEST_F(DialogStackTest, BackAndMaskCloseOnlyWhereTheFlagsAllowIt)
{
    // open returns the new entry's id; the two flags say whether a back press or a mask tap should
    // close that entry.
    struct Case {
        const char *name;
        std::function<int()> open;
        bool closedByBack;
        bool closedByMask;
    };
    const std::vector<Case> cases = {
        {"loading", [] { return DialogUtils::showLoading(); }, false, false},
        {"info, back allowed", [] { return DialogUtils::showInfoDialog(QStringLiteral("t"), {}, {}, true); }, true, false},
        {"info, back refused", [] { return DialogUtils::showInfoDialog(QStringLiteral("t"), {}, {}, false); }, false, false},
        {"confirm, back allowed",
         [] { return DialogUtils::showConfirmDialog({}, {}, QStringLiteral("t"), {}, std::nullopt, true); }, true, false},
        {"confirm, back refused",
         [] { return DialogUtils::showConfirmDialog({}, {}, QStringLiteral("t"), {}, std::nullopt, false); }, false, false},
        {"custom, both allowed", [] { return DialogUtils::showDialog(customContent(), true, true); }, true, true},
        {"custom, back only", [] { return DialogUtils::showDialog(customContent(), true, false); }, true, false},
        {"custom, mask only", [] { return DialogUtils::showDialog(customContent(), false, true); }, false, true},
        {"custom, neither", [] { return DialogUtils::showDialog(customContent(), false, false); }, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each gesture starts from an empty stack with a fresh entry, so one result cannot leak
        // into the other.
        dialogs().resetForTesting();
        int id = c.open();
        EXPECT_TRUE(dialogs().backPressed()); // an open overlay always takes the back gesture
        EXPECT_EQ(dialogs().isOpen(id), !c.closedByBack);

        dialogs().resetForTesting();
        id = c.open();
        dialogs().maskTapped(id);
        EXPECT_EQ(dialogs().isOpen(id), !c.closedByMask);
    }
}

// An info dialog with back dismiss off: back is used up but the dialog stays, and the mask never
// closes it. Only ok closes it, before its action runs once.
TEST_F(DialogStackTest, InfoDialogWithoutBackDismissClosesOnlyThroughOk)
{
    int pressed = 0;
    bool openWhenPressed = true;
    int id = 0;
    // The lambda captures id by reference, so when it runs it reads the id assigned here, not the
    // 0 it was made with.
    id = DialogUtils::showInfoDialog(QStringLiteral("Forced update"), QStringLiteral("App Update"),
                                     QStringLiteral("assets/images/icon_success.png"), false, [&] {
                                         ++pressed;
                                         openWhenPressed = dialogs().isOpen(id);
                                     });
    EXPECT_EQ(dialogs().topTitle(), QStringLiteral("App Update"));
    // A project-relative icon path becomes a qrc: URL, as DialogAssetUrl checks below.
    EXPECT_EQ(dialogs().topIconSource(), QStringLiteral("qrc:/assets/images/icon_success.png"));
    EXPECT_FALSE(dialogs().topClickMaskDismiss());

    EXPECT_TRUE(dialogs().backPressed()); // used up by the dialog, which stays
    dialogs().maskTapped(id);
    EXPECT_TRUE(dialogs().isOpen(id));
    EXPECT_EQ(pressed, 0);

    dialogs().press(id, QStringLiteral("ok"));
    EXPECT_FALSE(dialogs().isOpen(id));
    EXPECT_EQ(pressed, 1);
    // The dialog had already left the stack when its action ran.
    EXPECT_FALSE(openWhenPressed);

    dialogs().press(id, QStringLiteral("ok")); // a late second tap finds nothing
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(dialogs().backPressed()); // nothing open: the gesture goes on to the screen
}

// For each button, a mask tap leaves the confirm dialog open. A press closes it before its action
// runs, so the action sees one overlay, the info dialog below. A second press runs nothing.
TEST_F(DialogStackTest, ConfirmButtonsCloseTheDialogFirstThenRunTheirAction)
{
    for (const QString &button : {QStringLiteral("cancel"), QStringLiteral("confirm")}) {
        SCOPED_TRACE(button.toStdString());
        dialogs().resetForTesting();
        std::vector<QString> ran;
        // -1 marks that no action has run yet.
        int countWhenRun = -1;
        const int below = DialogUtils::showInfoDialog(QStringLiteral("below"));
        const int id = DialogUtils::showConfirmDialog(
            [&] {
                ran.push_back(QStringLiteral("cancel"));
                countWhenRun = dialogs().overlayCount();
            },
            [&] {
                ran.push_back(QStringLiteral("confirm"));
                countWhenRun = dialogs().overlayCount();
            },
            QStringLiteral("Trevo"), QStringLiteral("Wants to Use Browser to Sign In."));
        dialogs().maskTapped(id);
        ASSERT_TRUE(dialogs().isOpen(id));

        dialogs().press(id, button);
        dialogs().press(id, button);
        EXPECT_EQ(ran, std::vector<QString>{button});
        EXPECT_EQ(countWhenRun, 1);
        EXPECT_TRUE(dialogs().isOpen(below));
        EXPECT_FALSE(dialogs().isOpen(id));
    }
}

// Empty cancel and confirm actions still let a button close the dialog.
TEST_F(DialogStackTest, ConfirmDialogWithoutBackDismissIgnoresBackAndAcceptsEmptyActions)
{
    const int id = DialogUtils::showConfirmDialog({}, {}, QStringLiteral("App Update"), QStringLiteral("2.0"),
                                                  std::nullopt, false);
    dialogs().backPressed();
    ASSERT_TRUE(dialogs().isOpen(id));
    dialogs().press(id, QStringLiteral("cancel"));
    EXPECT_FALSE(dialogs().isOpen(id));
}

// A content component given to a confirm dialog reaches the model with its properties. trigger
// runs a named content action without closing the dialog.
TEST_F(DialogStackTest, ConfirmContentComponentReachesTheModelAndItsActionsKeepTheDialog)
{
    int triggered = 0;
    DialogContent widget = customContent({{QStringLiteral("toggle"), [&] { ++triggered; }}});
    const int id = DialogUtils::showConfirmDialog({}, {}, QStringLiteral("Delete"), {}, widget);
    EXPECT_EQ(dialogs().topComponentUrl(), widget.component);
    EXPECT_EQ(dialogs().topComponentProperties().value(QStringLiteral("value")).toInt(), 7);

    dialogs().trigger(id, QStringLiteral("toggle"));
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(dialogs().isOpen(id));
    // Only the two buttons are pressable on a confirm dialog.
    dialogs().press(id, QStringLiteral("toggle"));
    EXPECT_EQ(triggered, 1);
}

// onClose runs once, after the dialog has left the stack, whichever way it closed.
TEST_F(DialogStackTest, OnCloseRunsAfterTheDialogIsGoneWhicheverWayItClosed)
{
    // Each way closes the top custom dialog by one route: dismissDialog, back, mask or a button.
    struct Way {
        const char *name;
        std::function<void(int id)> close;
    };
    const std::vector<Way> ways = {
        {"dismissDialog", [](int) { DialogUtils::dismissDialog(); }},
        {"back", [](int) { DialogUtils::instance().backPressed(); }},
        {"mask", [](int id) { DialogUtils::instance().maskTapped(id); }},
        {"button", [](int id) { DialogUtils::instance().press(id, QStringLiteral("done")); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        dialogs().resetForTesting();
        std::vector<QString> order;
        int id = 0;
        // onClose records whether the dialog was still open when it ran; the done action records
        // itself. A first entry of "close" proves onClose ran after removal and before the action.
        id = DialogUtils::showDialog(
            customContent({{QStringLiteral("done"), [&] { order.push_back(QStringLiteral("action")); }}}), true,
            true, [&] { order.push_back(dialogs().isOpen(id) ? QStringLiteral("close-while-open")
                                                             : QStringLiteral("close")); });
        way.close(id);
        EXPECT_FALSE(dialogs().isOpen(id));
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front(), QStringLiteral("close"));
        // Exactly one "close", so no route runs onClose twice.
        EXPECT_EQ(std::count(order.begin(), order.end(), QStringLiteral("close")), 1);
    }
}

// maskTapped with the id of an entry below the top is ignored.
TEST_F(DialogStackTest, MaskTapOnlyReachesTheTopEntry)
{
    const int below = DialogUtils::showDialog(customContent());
    DialogUtils::showLoading();
    dialogs().maskTapped(below);
    EXPECT_TRUE(dialogs().isOpen(below));
}

// A button's action may close the next overlay down: with the dialog already
// gone, its dismissDialog reaches the one beneath (a message over a download).
TEST_F(DialogStackTest, ActionOfAButtonCanCloseTheOverlayBeneath)
{
    bool downloadClosed = false;
    DialogUtils::showDialog(customContent(), false, false, [&] { downloadClosed = true; });
    const int message =
        DialogUtils::showInfoDialog(QStringLiteral("Updater does not exist"), QStringLiteral("Warn"), {}, true,
                                    [] { DialogUtils::dismissDialog(); });
    // ok removes the message first, so its action's dismissDialog pops the custom dialog beneath.
    // That dialog has back and mask off, closes anyway and runs its onClose.
    dialogs().press(message, QStringLiteral("ok"));
    EXPECT_EQ(dialogs().overlayCount(), 0);
    EXPECT_TRUE(downloadClosed);
}

// onClose runs after removal, so the dialog it opens becomes the only entry.
TEST_F(DialogStackTest, OnCloseMayOpenTheNextDialog)
{
    DialogUtils::showDialog(customContent(), true, true,
                            [] { DialogUtils::showInfoDialog(QStringLiteral("next")); });
    DialogUtils::dismissDialog();
    ASSERT_EQ(dialogs().overlayCount(), 1);
    EXPECT_EQ(dialogs().topKind(), Kind::info);
    EXPECT_EQ(dialogs().topText(), QStringLiteral("next"));
}

// Reads rows through the list model API by role name, as the views do.
TEST_F(DialogStackTest, ModelRowsCarryWhatTheViewsNeed)
{
    DialogUtils::showInfoDialog(QStringLiteral("text"), QStringLiteral("title"));
    DialogUtils::showLoading(true, QStringLiteral("wait"));
    const QHash<int, QByteArray> roles = dialogs().roleNames();
    auto value = [&](int row, const char *role) {
        // roleNames maps role ids to names, so key() turns the name back into the id that data()
        // expects.
        return dialogs().data(dialogs().index(row), roles.key(role));
    };
    ASSERT_EQ(dialogs().rowCount(), 2);
    EXPECT_EQ(value(0, "kind").toString(), QStringLiteral("info"));
    EXPECT_EQ(value(0, "title").toString(), QStringLiteral("title"));
    EXPECT_EQ(value(0, "text").toString(), QStringLiteral("text"));
    // An info dialog opened without flags allows back and refuses the mask.
    EXPECT_TRUE(value(0, "backDismiss").toBool());
    EXPECT_FALSE(value(0, "clickMaskDismiss").toBool());
    EXPECT_EQ(value(1, "kind").toString(), QStringLiteral("loading"));
    EXPECT_EQ(value(1, "text").toString(), QStringLiteral("wait"));
    // Each row carries its own entryId, even for different kinds.
    EXPECT_NE(value(0, "entryId").toInt(), value(1, "entryId").toInt());
}

// Empty stays empty. Paths with no prefix, a leading slash or a leading colon become qrc:/ URLs,
// and qrc: and https URLs pass through unchanged.
TEST(DialogAssetUrl, ProjectPathsBecomeResourceUrls)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QString(), QString()},
        {QStringLiteral("assets/images/icon_success.png"), QStringLiteral("qrc:/assets/images/icon_success.png")},
        {QStringLiteral("/assets/svg/a.svg"), QStringLiteral("qrc:/assets/svg/a.svg")},
        {QStringLiteral(":/assets/svg/a.svg"), QStringLiteral("qrc:/assets/svg/a.svg")},
        {QStringLiteral("qrc:/assets/svg/a.svg"), QStringLiteral("qrc:/assets/svg/a.svg")},
        {QStringLiteral("https://cdn.example/p.png"), QStringLiteral("https://cdn.example/p.png")},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(DialogUtils::assetUrl(input), expected) << input.toStdString();
}

} // namespace
