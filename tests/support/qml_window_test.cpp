#include "support/qml_window_test.h"

#include "app_qml.h"
#include "internationalization/message.h"

#include <QDir>
#include <QQmlComponent>
#include <QTest>

#include <iostream>

namespace {
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

void collect(QQuickItem *root, const QString &objectName, QList<QQuickItem *> &found)
{
    if (!root)
        return;
    if (root->objectName() == objectName)
        found << root;
    for (QQuickItem *child : root->childItems())
        collect(child, objectName, found);
}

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
} // namespace

void QmlWindowTest::SetUp()
{
    TrevoTest::SetUp();
    Messages::setLocaleName(QStringLiteral("en_US"));
    registerQmlServices();
    g_warnings.clear();
    g_previousHandler = qInstallMessageHandler(recordWarnings);
}

void QmlWindowTest::TearDown()
{
    m_window.reset();
    drainEvents(20);
    qInstallMessageHandler(g_previousHandler);
    Messages::followSystemLocale();
    TrevoTest::TearDown();
}

QQmlEngine &QmlWindowTest::engine()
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

void QmlWindowTest::openWindowFrom(const QByteArray &qml, const QUrl &url)
{
    QQmlComponent component(&engine());
    component.setData(qml, url);
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    ASSERT_TRUE(window);
    showWindow(window);
}

void QmlWindowTest::showWindow(QQuickWindow *window)
{
    m_window.reset(window);
    m_window->show();
    m_window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
}

QQuickItem *QmlWindowTest::item(const QString &objectName) const
{
    const QList<QQuickItem *> found = items(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QQuickItem *> QmlWindowTest::items(const QString &objectName) const
{
    QList<QQuickItem *> found;
    if (m_window)
        collect(m_window->contentItem(), objectName, found);
    return found;
}

QQuickItem *QmlWindowTest::waitForItem(const QString &objectName) const
{
    QQuickItem *found = nullptr;
    spinUntil([&] { return (found = item(objectName)) != nullptr; }, 5000);
    return found;
}

void QmlWindowTest::click(QQuickItem *target)
{
    ASSERT_TRUE(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    drainEvents(20);
}

QImage QmlWindowTest::screenshot(const QString &name)
{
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

QStringList QmlWindowTest::warnings() const { return g_warnings; }
