#pragma once
#include "common/task.h"

#include <QHostAddress>
#include <QList>
#include <QString>

class Utils {
public:
    // Resolves the host of the URL through the system resolver (IPv4 and
    // IPv6); an empty list when that fails.
    static Task<QList<QHostAddress>> lookup(QString url);
    // "[a, b]" text form of an address list ("[]" when empty).
    static QString addressListText(const QList<QHostAddress> &addresses);
    // Whether the current language is written right to left (Arabic).
    static bool isArLanguage();
};
