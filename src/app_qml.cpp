/*
 * Registers the client's service singletons, the tap throttle type and the theme file under QML
 * module Trevo 1.0.
 */
#include "app_qml.h"

#include "app.h"
#include "app_qml_tools.h"
#include "tools/toast_utils.h"
#include "internationalization/message.h"
#include "tools/navigator.h"
#include "tools/dialog_utils.h"

#include <QQmlEngine>

void registerQmlServices()
{
    // The function-local flag turns every call after the first into a no-op, so the module is
    // never registered twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterSingletonInstance("Trevo", 1, 0, "App", &MyAppPrepare::instance());
    qmlRegisterSingletonInstance("Trevo", 1, 0, "Navigator", &Navigator::instance());
    // The cast makes the template register the instance under its base type, so QML sees the
    // members that type declares.
    qmlRegisterSingletonInstance("Trevo", 1, 0, "I18n", static_cast<MessagesBase *>(&Messages::instance()));
    qmlRegisterSingletonInstance("Trevo", 1, 0, "Dialogs", &DialogUtils::instance());
    qmlRegisterSingletonInstance("Trevo", 1, 0, "Toasts", &ToastUtils::instance());
    qmlRegisterSingletonInstance("Trevo", 1, 0, "Tools", &QmlTools::instance());
    qmlRegisterType<TapThrottle>("Trevo", 1, 0, "TapThrottle");
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/components/Theme.qml")), "Trevo", 1, 0, "Theme");
}
