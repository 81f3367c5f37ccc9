#include "network/dio_manager.h"

#include "common/app_lifetime.h"

DioManager &DioManager::instance()
{
    static DioManager manager;
    return manager;
}

DioManager::DioManager()
{
    m_api.manager = std::make_unique<QNetworkAccessManager>();
    m_api.consoleLogging = true;
    m_download.manager = std::make_unique<QNetworkAccessManager>();
    m_download.connectTimeout = m_download.sendTimeout = m_download.receiveTimeout = 120000;
    for (HttpClient *client : {&m_api, &m_download}) {
        client->manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        client->manager->setAutoDeleteReplies(false);
    }
    // The connection managers end with the application object, after the
    // coroutines waiting on their replies are gone, never at static destruction.
    AppLifetime::onShutdown([this] {
        m_api.manager.reset();
        m_download.manager.reset();
    });
}
