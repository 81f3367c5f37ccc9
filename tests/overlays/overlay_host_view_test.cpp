// The QML overlay host rendering the dialog stack and the toasts in a real
// (offscreen) window: no QML warnings, the texts on screen, taps and Escape
// forwarded to the services. Screenshots go to the build folder for a look.

#include "tools/not_available_use_view.h"
#include "tools/toast_utils.h"
#include "internationalization/message.h"
#include "support/qml_window_test.h"
#include "tools/dialog_utils.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <iostream>
#include <memory>

namespace {

// A screen-like page with the overlay host above it, as the main window has it.
const char *kHostQml = R"(
import QtQuick
import "qrc:/components"

Window {
    width: 390
    height: 720
    color: "#F5F6F8"

    Column {
        x: 16; y: 24
        width: parent.width - 32
        spacing: 16
        Text { text: "Settings"; font.pixelSize: 22; font.bold: true; color: "#1A1D26" }
        Repeater {
            model: 4
            Rectangle {
                width: parent.width; height: 56; radius: 12; color: "white"
                Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "Row " + (index + 1); font.pixelSize: 15 }
            }
        }
    }

    OverlayHost {}
}
)";

// Opens kHostQml in an offscreen window and relies on the base's helpers: item lookup by
// objectName, clicks, event draining, screenshots and collected QML warnings.
class OverlayHostViewTest : public QmlWindowTest {
protected:
    // Gives the inline QML source a qrc: URL to load from.
    void openWindow() { openWindowFrom(kHostQml, QUrl(QStringLiteral("qrc:/overlay_test/Host.qml"))); }
};

// Overlays and the toast are pushed before the window opens, so the host must render a stack that
// already exists: the info dialog above loading.
TEST_F(OverlayHostViewTest, LoadingAndInfoDialogRenderAndForwardTaps)
{
    bool okPressed = false;
    DialogUtils::showLoading();
    DialogUtils::showInfoDialog(QStringLiteral("Your feedback has been sent. We will reply by e-mail."),
                                QStringLiteral("Thank you"), QStringLiteral("assets/svg/login_icon_no_available.svg"),
                                false, [&] { okPressed = true; });
    ToastUtils::show(QStringLiteral("Copied to clipboard"), 600000);
    openWindow();

    QQuickItem *text = waitForItem(QStringLiteral("infoDialogText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Your feedback has been sent. We will reply by e-mail."));
    EXPECT_TRUE(text->isVisible());
    EXPECT_GT(text->width(), 0);
    ASSERT_TRUE(item(QStringLiteral("infoDialogOk")));
    // The button label comes from the message catalogue, so it is compared against Messages::tr
    // instead of a fixed string.
    EXPECT_EQ(item(QStringLiteral("infoDialogOk"))->property("text").toString(), Messages::tr(QStringLiteral("ok")));
    ASSERT_TRUE(item(QStringLiteral("loadingText")));
    EXPECT_EQ(item(QStringLiteral("loadingText"))->property("text").toString(),
              Messages::tr(QStringLiteral("loading")) + QStringLiteral("..."));
    ASSERT_TRUE(item(QStringLiteral("toastText")));
    EXPECT_EQ(item(QStringLiteral("toastText"))->property("text").toString(), QStringLiteral("Copied to clipboard"));

    const QImage shot = screenshot(QStringLiteral("overlay_info_over_loading"));
    EXPECT_FALSE(shot.isNull());

    // Escape is the back gesture: this dialog does not allow it.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // Events are drained so the key press reaches the services before the count is read.
    drainEvents(20);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 2);

    click(item(QStringLiteral("infoDialogOk")));
    EXPECT_TRUE(okPressed);
    ASSERT_EQ(DialogUtils::instance().overlayCount(), 1);
    EXPECT_EQ(DialogUtils::instance().topKind(), DialogUtils::Kind::loading);
    // The model drops the entry at once, but the view item goes later, so the test polls until it
    // is gone.
    EXPECT_TRUE(spinUntil([&] { return item(QStringLiteral("infoDialogText")) == nullptr; }, 5000));

    screenshot(QStringLiteral("overlay_loading"));
    DialogUtils::dismissDialog();
    EXPECT_TRUE(spinUntil([&] { return item(QStringLiteral("loadingText")) == nullptr; }, 5000));

    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OverlayHostViewTest, ConfirmDialogAndServiceUnavailableDialogRender)
{
    QString chosen;
    DialogUtils::showConfirmDialog([&] { chosen = QStringLiteral("cancel"); },
                                   [&] { chosen = QStringLiteral("confirm"); }, QStringLiteral("Trevo"),
                                   QStringLiteral("Wants to Use Browser to Sign In."));
    openWindow();

    QQuickItem *content = waitForItem(QStringLiteral("confirmDialogText"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->property("text").toString(), QStringLiteral("Wants to Use Browser to Sign In."));
    QQuickItem *cancel = item(QStringLiteral("confirmDialogCancel"));
    QQuickItem *confirm = item(QStringLiteral("confirmDialogConfirm"));
    ASSERT_TRUE(cancel && confirm);
    // In scene coordinates, cancel must lie left of confirm.
    EXPECT_LT(cancel->mapToScene(QPointF()).x(), confirm->mapToScene(QPointF()).x());
    screenshot(QStringLiteral("overlay_confirm"));

    click(cancel);
    EXPECT_EQ(chosen, QStringLiteral("cancel"));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);

    int confirmed = 0;
    NotAvailableUseView::show([&] { ++confirmed; });
    QQuickItem *message = waitForItem(QStringLiteral("notAvailableText"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), Messages::tr(QStringLiteral("duePolicy")));
    QQuickItem *image = item(QStringLiteral("notAvailableImage"));
    ASSERT_TRUE(image);
    // Waits for the image to load before the screenshot is taken.
    EXPECT_TRUE(spinUntil([&] { return image->property("status").toInt() == 1; }, 5000)); // Image.Ready
    screenshot(QStringLiteral("overlay_not_available"));

    // Neither a tap outside the card nor Escape closes it.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    drainEvents(20);
    // Both gestures are refused: the dialog stays and its confirm action has not run.
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 1);
    EXPECT_EQ(confirmed, 0);

    click(item(QStringLiteral("notAvailableConfirm")));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);

    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

// A custom dialog using the unavailable view's component, with both flags on, sits over an info
// dialog. A tap at (8, 8) on its mask closes it, then Escape closes the info dialog, which allows
// back by default.
TEST_F(OverlayHostViewTest, TapOnTheMaskOfADismissibleDialogClosesItAndEscapeClosesTheNext)
{
    bool closed = false;
    DialogUtils::showInfoDialog(QStringLiteral("below"));
    DialogContent content;
    content.component = NotAvailableUseView::componentUrl;
    content.properties = {{QStringLiteral("imageSource"), NotAvailableUseView::imageSource}};
    DialogUtils::showDialog(content, true, true, [&] { closed = true; });
    openWindow();
    ASSERT_TRUE(waitForItem(QStringLiteral("notAvailableText")));

    // (8, 8) lies outside the card, on the mask.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    drainEvents(20);
    EXPECT_TRUE(closed);
    ASSERT_EQ(DialogUtils::instance().overlayCount(), 1);

    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    drainEvents(20);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);

    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace
