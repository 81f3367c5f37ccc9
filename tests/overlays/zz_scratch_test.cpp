/*
 * Loads a QQuickWindow from QML text taken from the SCRATCH_QML environment variable, and reads an
 * SVG resource into an image. Environment switches choose how the window is torn down and how the
 * image is read.
 */
#include "support/test_support.h"
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <memory>
TEST(Scratch, PlainWindow)
{
    auto *engine = new QQmlEngine(QCoreApplication::instance());
    QQmlComponent component(engine);
    component.setData(qgetenv("SCRATCH_QML"), QUrl(QStringLiteral("qrc:/x/Host.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(component.create()));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    drainEvents(300);
    // KEEP moves the window into a function-local static, so the unique_ptr never deletes it.
    if (qEnvironmentVariableIsSet("KEEP")) { QObject::connect(QCoreApplication::instance(), &QObject::destroyed, w.get(), [] {}); static QQuickWindow *keep = w.release(); (void)keep; return; }
    if (qEnvironmentVariableIsSet("RELEASE")) { w->hide(); w->releaseResources(); drainEvents(50); }
    // LATER hands the window to deleteLater and then forces deferred deletes to run before
    // returning.
    if (qEnvironmentVariableIsSet("LATER")) { w.release()->deleteLater(); drainEvents(50); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); return; }
    w.reset();
    drainEvents(50);
}
#include <QImageReader>
#include <QPainter>
TEST(Scratch, ReadSvg)
{
    QImageReader reader(QStringLiteral(":/assets/svg/login_icon_no_available.svg"));
    if (qEnvironmentVariableIsSet("SIZE")) reader.setScaledSize(QSize(100, 100));
    QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    if (qEnvironmentVariableIsSet("PIX")) { QPixmap p = QPixmap::fromImage(image); }
}
