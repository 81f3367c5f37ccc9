#pragma once
#include <QNetworkAccessManager>
#include <QString>
#include <memory>

// One HTTP client: its connection manager, time-outs (ms) and default headers.
struct HttpClient {
    std::unique_ptr<QNetworkAccessManager> manager;
    int connectTimeout = 10000;
    int sendTimeout = 10000;
    int receiveTimeout = 10000;
    QString acceptLanguage = QStringLiteral("en");
    bool consoleLogging = false;
    static constexpr int maxRedirects = 5;
};

// Owner of the two HTTP clients: API requests and large downloads.
class DioManager {
public:
    static DioManager &instance();

    HttpClient &apiClient() { return m_api; }
    HttpClient &downloadClient() { return m_download; }

private:
    DioManager();
    HttpClient m_api;
    HttpClient m_download;
};
