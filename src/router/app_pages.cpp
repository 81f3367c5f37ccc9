/*
 * Maps each route name to its QML view URL and to a binding function that creates the page's
 * controller and exposes its state object. The table is a function-local static built once on
 * first use. routes() looks a name up in it, and install() hands that lookup to the navigator and
 * makes "/main" the only entry on its stack.
 */
#include "router/app_pages.h"

#include "page/about/about_logic.h"
#include "page/account/account_logic.h"
#include "page/change_password/change_password_logic.h"
#include "page/delete_account/delete_account_logic.h"
#include "page/device_list/device_list_logic.h"
#include "page/feedback/feedback_logic.h"
#include "page/forget_password/forget_password_logic.h"
#include "page/invitation/invitation_logic.h"
#include "page/location_list/location_list_logic.h"
#include "page/log/log_logic.h"
#include "page/login/login_logic.h"
#include "page/main/main_logic.h"
#include "page/set_password/set_password_logic.h"
#include "page/sign_in/sign_in_logic.h"
#include "page/sign_up/sign_up_logic.h"

#include <QHash>

namespace {
// A binding for a controller class that owns its state.
template <typename Logic>
ScreenBinding bindLogic(const QVariantMap &)
{
    // Route arguments are ignored; the controller is default constructed.
    auto logic = std::make_unique<Logic>();
    // The state pointer is taken before the controller moves into the binding. Moving the
    // unique_ptr leaves the object in place, so the pointer stays valid for as long as the binding
    // owns it.
    QObject *state = &logic->state();
    return {std::move(logic), state};
}

// The web view sign-in page has no state of its own.
ScreenBinding bindLogin(const QVariantMap &)
{
    return {std::make_unique<LoginLogic>(), nullptr};
}

QString view(const char *folder, const char *name)
{
    // For example, view("main", "MainView") gives "qrc:/page/main/MainView.qml".
    return QStringLiteral("qrc:/page/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name) +
           QStringLiteral(".qml");
}

const QHash<QString, RouteSpec> &table()
{
    static const QHash<QString, RouteSpec> routes{
        {QStringLiteral("/main"), {view("main", "MainView"), bindLogic<MainLogic>}},
        {QStringLiteral("/locationList"), {view("location_list", "LocationListView"), bindLogic<LocationListLogic>}},
        {QStringLiteral("/signIn"), {view("sign_in", "SignInView"), bindLogic<SignInLogic>}},
        {QStringLiteral("/signUp"), {view("sign_up", "SignUpView"), bindLogic<SignUpLogic>}},
        {QStringLiteral("/forgetPassword"), {view("forget_password", "ForgetPasswordView"), bindLogic<ForgetPasswordLogic>}},
        {QStringLiteral("/account"), {view("account", "AccountView"), bindLogic<AccountLogic>}},
        {QStringLiteral("/changePassword"), {view("change_password", "ChangePasswordView"), bindLogic<ChangePasswordLogic>}},
        {QStringLiteral("/deleteAccount"), {view("delete_account", "DeleteAccountView"), bindLogic<DeleteAccountLogic>}},
        {QStringLiteral("/devices"), {view("device_list", "DeviceListView"), bindLogic<DeviceListLogic>}},
        {QStringLiteral("/feedback"), {view("feedback", "FeedbackView"), bindLogic<FeedbackLogic>}},
        {QStringLiteral("/about"), {view("about", "AboutView"), bindLogic<AboutLogic>}},
        {QStringLiteral("/invitation"), {view("invitation", "InvitationView"), bindLogic<InvitationLogic>}},
        {QStringLiteral("/log"), {view("log", "LogView"), bindLogic<LogLogic>}},
        {QStringLiteral("/login"), {view("login", "LoginView"), bindLogin}},
        {QStringLiteral("/setPassword"), {view("set_password", "SetPasswordView"), bindLogic<SetPasswordLogic>}},
    };
    return routes;
}
} // namespace

// An unknown route yields a default-constructed RouteSpec rather than an error.
RouteSpec AppPages::routes(const QString &route) { return table().value(route); }

// QHash keys come in no particular order.
QStringList AppPages::names() { return table().keys(); }

void AppPages::install()
{
    Navigator &navigator = Navigator::instance();
    // The table goes in before the reset, so the navigator already holds it when "/main" is
    // pushed. The reset also completes any pending results with a null value.
    navigator.setRouteTable(&AppPages::routes);
    navigator.offAllNamed(QStringLiteral("/main"));
}
