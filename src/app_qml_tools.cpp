/*
 * Implements the QML helper singleton and the tap throttle; accept() reads a monotonic clock
 * started on first use and passes its reading to acceptAt(), which holds the rule.
 */
#include "app_qml_tools.h"

#include "platform/platform.h"
#include "tools/url_launcher.h"

#include <QUrl>

QmlTools &QmlTools::instance()
{
    static QmlTools tools;
    return tools;
}

QString QmlTools::platformName() const { return Platform::osName(); }

bool QmlTools::openWebsitePage(const QString &path) const { return UrlLauncher::openWebsitePage(path); }

bool QmlTools::isWebImage(const QString &url) const
{
    const QUrl parsed(url);
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (parsed.scheme() == QLatin1String("https") || parsed.scheme() == QLatin1String("http"));
}

bool TapThrottle::accept()
{
    if (!m_clock.isValid())
        m_clock.start();
    return acceptAt(m_clock.elapsed());
}

bool TapThrottle::acceptAt(qint64 nowMs)
{
    // With the 1000 ms default, taps at 0, 600 and 1700 ms give accepted, refused, accepted, since
    // each tap is measured from the one before it.
    const bool accepted = m_lastTapMs < 0 || nowMs - m_lastTapMs >= m_intervalMs;
    m_lastTapMs = nowMs;
    return accepted;
}
