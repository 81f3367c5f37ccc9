#pragma once
#include <QString>

// The push-messaging token of this device, when the platform gave one.
// Desktops have none.
class PushToken {
public:
    static QString current();
    static void set(const QString &token);
};
