#pragma once
#include <QString>

// Addresses of the service, from the environment record.
class NetUrl {
public:
    static QString baseUrl();   // apiOrigin + "/norvale/api"
    static QString baseWsUrl(); // the push channel
    static QString signInH5();  // the browser sign-in page
};
