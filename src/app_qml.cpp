#include "app_qml.h"

#include "app.h"
#include "components/toast.h"
#include "internationalization/message.h"
#include "page/main/main_logic.h"
#include "router/navigator.h"
#include "tools/dialog_utils.h"

#include <QQmlEngine>

void registerQmlServices()
{
    qmlRegisterSingletonInstance("Trevo", 1, 0, "App", &MyAppPrepare::instance());
    qmlRegisterSingletonInstance("Trevo", 1, 0, "Navigator", &Navigator::instance());
    qmlRegisterSingletonInstance("Trevo", 1, 0, "I18n", &Messages::instance());
    qmlRegisterSingletonInstance("Trevo", 1, 0, "Dialogs", &DialogUtils::instance());
    qmlRegisterSingletonInstance("Trevo", 1, 0, "Toasts", &ToastUtils::instance());
    qmlRegisterType<MainLogic>("Trevo", 1, 0, "MainLogic");
}
