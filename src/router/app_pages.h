#pragma once
#include "tools/navigator.h"

#include <QString>
#include <QStringList>

// The route table: each route's view and the binding that creates its
// controller and state when the route opens.
class AppPages {
public:
    static RouteSpec routes(const QString &route);
    static QStringList names();
    // Hands the table to the navigator and opens "/main" with its binding.
    static void install();
};
