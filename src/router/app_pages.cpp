#include "router/app_pages.h"

const QHash<QString, QString> &AppPages::routes()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("/main"), QStringLiteral("qrc:/page/main/MainView.qml")},
    };
    return table;
}

QString AppPages::viewFor(const QString &route) { return routes().value(route); }
