#pragma once
#include <QString>

#include <functional>
#include <memory>

// The in-app web view of the Android sign-in page, as the page's controller
// needs it. The platform supplies the real one; tests supply a fake.
class LoginWebView {
public:
    struct ResourceError {
        int errorCode = 0;
        QString description;
        QString errorType;
        bool isForMainFrame = false;
    };

    struct Handlers {
        // Answers whether the view may go to the URL.
        std::function<bool(const QString &url)> onNavigationRequest;
        std::function<void(const QString &url)> onPageStarted;
        std::function<void(const QString &url)> onPageFinished;
        std::function<void(int percent)> onProgress;
        std::function<void(const ResourceError &error)> onResourceError;
    };

    virtual ~LoginWebView() = default;
    virtual void setJavaScriptEnabled(bool enabled) = 0;
    virtual void setUserAgent(const QString &userAgent) = 0;
    virtual void setHandlers(Handlers handlers) = 0;
    virtual void loadUrl(const QString &url) = 0;

    // Makes the platform's web view; unset where the platform has none.
    static std::function<std::unique_ptr<LoginWebView>()> &factory();
};
