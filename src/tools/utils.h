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

    // The password rule of the account forms: the text equals the remembered
    // (enciphered) password, or it matches Validation::isPasswordPattern.
    static bool isCorrectPsw(const QString &text);

    // The age of a sign-in as shown in the device list ("3 days"). `loginDate`
    // may be in milliseconds or in seconds since the epoch; a time in the
    // future counts as now ("0 minutes").
    static QString calLastSignIn(qint64 loginDate);
    static QString calLastSignIn(qint64 loginDate, qint64 nowMs);
};
