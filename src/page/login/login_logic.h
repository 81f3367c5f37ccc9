#pragma once
#include "common/task.h"
#include "page/login/login_web_view.h"

#include <QObject>

#include <memory>

// Controller of the Android sign-in page: the service's sign-in page in an
// in-app web view, whose navigation to the client's callback is taken over
// and turned into the sign-in.
class LoginLogic : public QObject {
    Q_OBJECT

public:
    static inline const QString userAgent = QStringLiteral(
        "Mozilla/5.0 (Linux; Android 11; V2121A; ) AppleWebKit/537.36 (KHTML, like Gecko) Version/4.0 "
        "Chrome/87.0.4280.141 Mobile Safari/537.36 VivoBrowser/11.5.10.0");

    // `webView` empty: the platform's web view (LoginWebView::factory).
    explicit LoginLogic(std::unique_ptr<LoginWebView> webView = {}, QObject *parent = nullptr);

    Q_INVOKABLE void onReady();
    static bool isLoginCallback(const QString &url);

    LoginWebView *webView() const { return m_webView.get(); }

private:
    bool onNavigationRequest(const QString &url);
    void onPageStarted(const QString &url);
    void onPageFinished(const QString &url);
    static Task<void> signInWithCallback(QString url);

    std::unique_ptr<LoginWebView> m_webView;
};
