#pragma once
#include "common/task.h"
#include "page/about/about_state.h"

#include <QObject>

// Controller of the about screen: the web site's pages, the proxy-mode
// switch, the manual update check and the hidden way to the log viewer.
class AboutLogic : public QObject {
    Q_OBJECT

public:
    // Quick taps on the logo that open the log question (after the first).
    static constexpr int maxTapGapMs = 500;

    explicit AboutLogic(QObject *parent = nullptr);

    AboutState &state() { return *m_state; }

    Q_INVOKABLE void onReady();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTermsOfService();
    // Proxy mode on or off; ignored while a connection runs or starts.
    Q_INVOKABLE void clickProxy(bool useProxy);
    Task<void> _clickProxy(bool useProxy);
    Q_INVOKABLE void getAppVersion();
    // A tap on the logo at this time (ms); now when not given.
    Q_INVOKABLE void tapLogo(qint64 nowMs = -1);

private:
    void showLogQuestion();

    AboutState *m_state;
    int m_tapCount = 0;
    qint64 m_lastTapMs = 0;
};
