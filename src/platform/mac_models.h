#pragma once
#include <QHash>
#include <QString>

// Marketing names of Mac hardware model identifiers ("Macmini9,1" -> "Mac Mini
// M1 2020"), for the device name the service shows in the device list.
class MacModels {
public:
    static const QHash<QString, QString> &table();
    // The name of a model identifier; empty when it is not in the table.
    static QString nameOf(const QString &modelIdentifier);
};
