/*
 * Implements the window fixture for both test bases, explicitly instantiated at the end because
 * the template bodies live here. SetUp forces the en_US locale, registers the QML services and
 * installs a handler that records warnings and chains to the previous one; the shared engine adds
 * its own QML errors to the same list. Windows from QML text or the app root are owned by
 * m_window, and TearDown destroys it before restoring the handler so that destruction warnings
 * still count, then fails the case on any recorded warning unless allowed. Items are found by a
 * depth-first walk of the content item; clicks first scroll enclosing flickables so the target's
 * centre shows.
 */
#include "support/qml_window_test.h"

#include "app.h"
#include "app_qml.h"
#include "internationalization/message.h"

#include <QDir>
#include <QQmlComponent>
#include <QTest>

#include <algorithm>
#include <iostream>

namespace {
// Filled by both recordWarnings and the engine's warnings signal; the previous handler is kept to
// chain to and to restore in TearDown.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Keeps warning, critical and fatal messages; debug and info are only forwarded. Every message
// still reaches the previous handler.
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The offscreen platform cannot raise windows; that is not the view's fault.
    const bool platformLimit = message.startsWith(QLatin1String("This plugin does not support"));
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !platformLimit)
        g_warnings << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Pre-order walk in childItems order, so a parent precedes its children and items() is in tree
// order.
void collect(QQuickItem *root, const QString &objectName, QList<QQuickItem *> &found)
{
    if (!root)
        return;
    if (root->objectName() == objectName)
        found << root;
    for (QQuickItem *child : root->childItems())
        collect(child, objectName, found);
}

// Samples every third pixel in both directions against the top-left one; a 375 × 667 window checks
// 125 × 223 pixels, so a change only on unsampled pixels is missed. A null image counts as blank.
bool isBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Created once on first use and parented to the application object, so it lives until the
// application is destroyed.
QQmlEngine &sharedEngine()
{
    // One engine for the whole process, as in the client: singletons
    // registered by instance belong to the first engine that uses them.
    static QQmlEngine *engine = [] {
        auto *created = new QQmlEngine(QCoreApplication::instance());
        QObject::connect(created, &QQmlEngine::warnings, [](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                g_warnings << error.toString();
        });
        return created;
    }();
    return *engine;
}
} // namespace

template <typename Base>
void QmlWindowFixture<Base>::SetUp()
{
    Base::SetUp();
    Messages::setLocaleName(QStringLiteral("en_US"));
    registerQmlServices();
    g_warnings.clear();
    g_previousHandler = qInstallMessageHandler(recordWarnings);
}

template <typename Base>
void QmlWindowFixture<Base>::TearDown()
{
    // The window goes first, while warnings are still being recorded, and events are drained so
    // its deferred deletions run.
    m_window.reset();
    drainEvents(20);
    qInstallMessageHandler(g_previousHandler);
    if (!m_allowWarnings) {
        EXPECT_TRUE(g_warnings.isEmpty()) << "QML warnings:\n" << g_warnings.join(QLatin1Char('\n')).toStdString();
    }
    // Undoes the en_US locale forced in SetUp.
    Messages::followSystemLocale();
    Base::TearDown();
}

template <typename Base>
QQmlEngine &QmlWindowFixture<Base>::engine()
{
    return sharedEngine();
}

template <typename Base>
void QmlWindowFixture<Base>::openWindowFrom(const QByteArray &qml, const QUrl &url)
{
    QQmlComponent component(&engine());
    component.setData(qml, url);
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // A root that is not a Window casts to null and fails the next assertion.
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    ASSERT_TRUE(window);
    showWindow(window);
}

template <typename Base>
void QmlWindowFixture<Base>::showWindow(QQuickWindow *window)
{
    // Takes ownership, which destroys any previously shown window.
    m_window.reset(window);
    m_window->show();
    m_window->requestActivate();
    // Waits until the window is both exposed and active; a failure only returns from this helper.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
}

template <typename Base>
void QmlWindowFixture<Base>::openRoot()
{
    // The app must finish its preparation before AppRoot.qml is loaded.
    MyAppPrepare::instance().build();
    ASSERT_TRUE(spinUntil([] { return MyAppPrepare::instance().ready(); }));
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/AppRoot.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    ASSERT_TRUE(window);
    window->resize(375, 667);
    showWindow(window);
}

template <typename Base>
QQuickItem *QmlWindowFixture<Base>::item(const QString &objectName) const
{
    // Prefers the first visible match in tree order, falls back to the first hidden one, and
    // returns null when there is none.
    const QList<QQuickItem *> found = items(objectName);
    for (QQuickItem *candidate : found)
        if (candidate->isVisible())
            return candidate;
    return found.isEmpty() ? nullptr : found.first();
}

template <typename Base>
QList<QQuickItem *> QmlWindowFixture<Base>::items(const QString &objectName) const
{
    QList<QQuickItem *> found;
    if (m_window)
        collect(m_window->contentItem(), objectName, found);
    return found;
}

template <typename Base>
QQuickItem *QmlWindowFixture<Base>::waitForItem(const QString &objectName) const
{
    QQuickItem *found = nullptr;
    // Waits up to 5000 ms for a visible match; on timeout it returns whatever item() finds, which
    // may be hidden or null.
    spinUntil([&] { return (found = item(objectName)) != nullptr && found->isVisible(); }, 5000);
    return found ? found : item(objectName);
}

namespace {
// Scrolls every flickable around the item so that its centre shows, as a
// user would before tapping it.
void scrollIntoView(QQuickItem *target, const QQuickWindow *window)
{
    // Walks outward from the nearest flickable and only scrolls vertically. Example: height 600,
    // contentY 0, centre at 900 gives 0 + 900 − 300 = 600, clamped to contentHeight − height, so
    // 400 for a content height of 1000.
    for (QQuickItem *ancestor = target->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable"))
            continue;
        const QPointF centre = target->mapToItem(ancestor, QPointF(target->width() / 2, target->height() / 2));
        if (centre.y() >= 0 && centre.y() <= ancestor->height())
            continue;
        const qreal contentY = ancestor->property("contentY").toReal();
        const qreal maxY = std::max<qreal>(0, ancestor->property("contentHeight").toReal() - ancestor->height());
        ancestor->setProperty("contentY", std::clamp<qreal>(contentY + centre.y() - ancestor->height() / 2, 0, maxY));
    }
    (void)window;
}
} // namespace

template <typename Base>
void QmlWindowFixture<Base>::click(QQuickItem *target)
{
    ASSERT_TRUE(target);
    scrollIntoView(target, m_window.get());
    drainEvents(10);
    // The centre is mapped after scrolling and draining, so it reflects the new contentY.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    drainEvents(20);
}

template <typename Base>
void QmlWindowFixture<Base>::type(const QString &objectName, const QString &text)
{
    QQuickItem *field = waitForItem(objectName);
    ASSERT_TRUE(field) << objectName.toStdString();
    click(field);
    field->forceActiveFocus();
    // Each character goes as a key event carrying its text, so the field appends it at the cursor.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    drainEvents(20);
}

template <typename Base>
void QmlWindowFixture<Base>::retype(const QString &objectName, const QString &text)
{
    QQuickItem *field = waitForItem(objectName);
    ASSERT_TRUE(field) << objectName.toStdString();
    click(field);
    // Ctrl+A selects the current text so the typed characters replace it, where type() adds to it.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    drainEvents(20);
}

template <typename Base>
QString QmlWindowFixture<Base>::text(const QString &objectName) const
{
    QQuickItem *found = item(objectName);
    // Empty when no item has this name.
    return found ? found->property("text").toString() : QString();
}

template <typename Base>
QImage QmlWindowFixture<Base>::screenshot(const QString &name)
{
    // Waits 400 ms for animations, then saves into a screenshots folder under the current working
    // directory and prints the path.
    drainEvents(400);
    const QImage image = m_window->grabWindow();
    const QString folder = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    std::cout << "screenshot: " << path.toStdString() << std::endl;
    EXPECT_FALSE(isBlank(image)) << "blank screenshot " << path.toStdString();
    return image;
}

template <typename Base>
QStringList QmlWindowFixture<Base>::warnings() const
{
    return g_warnings;
}

// Both bases are instantiated here, since the member bodies are not in the header.
template class QmlWindowFixture<TrevoTest>;
template class QmlWindowFixture<ServiceTest>;
