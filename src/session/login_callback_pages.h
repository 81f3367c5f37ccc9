#pragma once
#include <QByteArray>
#include <QString>

// The two HTML pages the sign-in callback server answers the browser with.
namespace LoginCallbackPages {
// "Success!" and "Login is successful, you can close this page!".
QByteArray success(const QString &appName);
// "Sign in blocked!": the callback came without its token or kind.
QByteArray blocked(const QString &appName);
// Any other request.
QByteArray notFound();
} // namespace LoginCallbackPages
