// The service-unavailable dialog: only its "confirm" button closes it, and
// then the client is asked to end.

#include "tools/not_available_use_view.h"
#include "overlays/dialog_stack_fixture.h"

#include <QFile>

namespace {

class NotAvailableUseViewTest : public DialogStackTest {};

TEST_F(NotAvailableUseViewTest, ShowsPictureMessageAndConfirmThroughShowDialog)
{
    NotAvailableUseView::show([] {});
    ASSERT_EQ(dialogs().topKind(), DialogUtils::Kind::custom);
    EXPECT_EQ(dialogs().topComponentUrl(), QUrl(QStringLiteral("qrc:/components/NotAvailableUseView.qml")));
    const QVariantMap properties = dialogs().topComponentProperties();
    EXPECT_EQ(properties.value(QStringLiteral("imageSource")).toString(),
              QStringLiteral("qrc:/assets/svg/login_icon_no_available.svg"));
    EXPECT_EQ(properties.value(QStringLiteral("messageKey")).toString(), QStringLiteral("duePolicy"));
    EXPECT_EQ(properties.value(QStringLiteral("buttonKey")).toString(), QStringLiteral("confirm"));
    EXPECT_FALSE(dialogs().topBackDismiss());
    EXPECT_FALSE(dialogs().topClickMaskDismiss());
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("showDialog")));

    // The view and its picture are built into the resources.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/components/NotAvailableUseView.qml")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/svg/login_icon_no_available.svg")));
}

TEST_F(NotAvailableUseViewTest, BackAndMaskDoNotCloseItConfirmClosesThenEndsTheClient)
{
    int confirmed = 0;
    bool openAtConfirm = true;
    int id = 0;
    id = NotAvailableUseView::show([&] {
        ++confirmed;
        openAtConfirm = dialogs().isOpen(id);
    });
    EXPECT_TRUE(dialogs().backPressed());
    dialogs().maskTapped(id);
    ASSERT_TRUE(dialogs().isOpen(id));
    EXPECT_EQ(confirmed, 0);

    dialogs().press(id, QStringLiteral("confirm"));
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(openAtConfirm);
    EXPECT_EQ(dialogs().overlayCount(), 0);
}

// The refusal arrives while the flow's loading overlay is up; when the flow
// then ends its loading, the refusal must stay, or the user is left with
// neither the message nor a way to confirm it.
TEST_F(NotAvailableUseViewTest, FlowEndingItsLoadingDoesNotRemoveTheDialog)
{
    const int loading = DialogUtils::showLoading();
    const int id = NotAvailableUseView::show([] {});
    DialogUtils::dismissDialog();
    EXPECT_FALSE(dialogs().isOpen(loading));
    EXPECT_TRUE(dialogs().isOpen(id));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("dismissDialog----null")));

    DialogUtils::dismissDialog(); // nothing else open: only the log entry
    EXPECT_TRUE(dialogs().isOpen(id));
}

TEST_F(NotAvailableUseViewTest, SeveralRefusedRequestsShowOneDialog)
{
    int confirmed = 0;
    const int first = NotAvailableUseView::show([&] { ++confirmed; });
    const int second = NotAvailableUseView::show([&] { ++confirmed; });
    EXPECT_EQ(first, second);
    EXPECT_EQ(dialogs().overlayCount(), 1);
    dialogs().press(first, QStringLiteral("confirm"));
    EXPECT_EQ(confirmed, 1);
}

} // namespace
