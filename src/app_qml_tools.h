#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

// Small services the views need that are not a screen's: the platform's
// name, the web site's pages, and which picture addresses may be loaded.
class QmlTools : public QObject {
    Q_OBJECT

public:
    static QmlTools &instance();

    // "windows", "macos", "ios", "android", "linux".
    Q_INVOKABLE QString platformName() const;
    Q_INVOKABLE bool openWebsitePage(const QString &path) const;
    // Only http(s) pictures are fetched; anything else shows the error picture.
    Q_INVOKABLE bool isWebImage(const QString &url) const;
};

// A button's guard against repeated taps: a tap is accepted only when at
// least `intervalMs` passed since the previous tap, accepted or not; every
// tap restarts the interval, so a burst of quick taps acts once.
class TapThrottle : public QObject {
    Q_OBJECT
    Q_PROPERTY(int intervalMs MEMBER m_intervalMs)

public:
    using QObject::QObject;

    Q_INVOKABLE bool accept();
    // The same with the tap's time given (ms, monotonic).
    bool acceptAt(qint64 nowMs);

private:
    int m_intervalMs = 1000;
    qint64 m_lastTapMs = -1;
    QElapsedTimer m_clock;
};
