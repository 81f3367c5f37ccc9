/*
 * Opens http and https pages through QDesktopServices, or through a test launcher when one is
 * installed, and builds pages of the configured web site.
 */
#include "tools/url_launcher.h"

#include "app_config.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl &)> &launcher()
{
    static std::function<bool(const QUrl &)> instance;
    return instance;
}
} // namespace

bool UrlLauncher::openWebPage(const QUrl &url)
{
    // Invalid URLs and any other scheme answer false without reaching either launcher.
    const bool web = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    if (!web)
        return false;
    return launcher() ? launcher()(url) : QDesktopServices::openUrl(url);
}

QUrl UrlLauncher::websitePage(const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(AppConfig::instance().environment().websiteHost);
    // "privacy-policy" becomes scheme https, the environment's host and the path
    // "/privacy-policy".
    url.setPath(QLatin1Char('/') + path);
    return url;
}

void UrlLauncher::setLauncherForTesting(std::function<bool(const QUrl &)> set) { launcher() = std::move(set); }
