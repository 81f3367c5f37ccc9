#include "network/dio_manager.h"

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
}
