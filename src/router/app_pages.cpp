#include "router/app_pages.h"

#include "page/location_list/location_list_logic.h"
#include "page/main/main_logic.h"
#include "page/sign_in/sign_in_logic.h"

#include <QHash>

namespace {
// A binding for a controller class that owns its state.
template <typename Logic>
ScreenBinding bindLogic(const QVariantMap &)
{
    auto logic = std::make_unique<Logic>();
    QObject *state = &logic->state();
    return {std::move(logic), state};
}

const QHash<QString, RouteSpec> &table()
{
    static const QHash<QString, RouteSpec> routes{
        {QStringLiteral("/main"), {QStringLiteral("qrc:/page/main/MainView.qml"), bindLogic<MainLogic>}},
        {QStringLiteral("/locationList"), {QString(), bindLogic<LocationListLogic>}},
        {QStringLiteral("/signIn"), {QStringLiteral("qrc:/page/sign_in/SignInView.qml"), bindLogic<SignInLogic>}},
    };
    return routes;
}
} // namespace

RouteSpec AppPages::routes(const QString &route) { return table().value(route); }

QStringList AppPages::names() { return table().keys(); }

void AppPages::install()
{
    Navigator &navigator = Navigator::instance();
    navigator.setRouteTable(&AppPages::routes);
    navigator.offAllNamed(QStringLiteral("/main"));
}
