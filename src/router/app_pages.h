#pragma once
#include <QHash>
#include <QString>

// The route table: route name -> the QML view that renders it.
class AppPages {
public:
    static const QHash<QString, QString> &routes();
    static QString viewFor(const QString &route);
};
