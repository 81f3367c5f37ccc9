#pragma once
#include <QString>

// The service's error codes that end the session, handled in one place.
class SpecialErrorCodes {
public:
    static bool isSessionCode(const QString &code);
    // Signs the user out for session codes; for a blocked region also shows
    // the service-unavailable dialog, whose confirm ends the client.
    static void handle(const QString &code);
};
