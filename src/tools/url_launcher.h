#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// Opens web pages in the system browser. Only http(s) addresses leave the
// client: anything else (a file, a custom scheme from a service answer) is
// refused, so a link can never start a local program.
class UrlLauncher {
public:
    static bool openWebPage(const QUrl &url);
    // A page of the service's web site ("privacy-policy", "terms-of-use").
    static QUrl websitePage(const QString &path);
    static bool openWebsitePage(const QString &path) { return openWebPage(websitePage(path)); }

    // Tests record the pages instead of starting a browser.
    static void setLauncherForTesting(std::function<bool(const QUrl &)> launcher);
};
