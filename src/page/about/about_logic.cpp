/*
 * Drives the about screen: it opens the website pages, switches proxy mode, starts the manual
 * version check and, after rapid logo taps, offers the log viewer. The button handlers detach
 * coroutines. _clickProxy stores the setting and, on Windows when turned off, clears the system
 * proxy on a worker thread and logs the lines it collected. tapLogo counts taps closer together
 * than maxTapGapMs against the environment's logTapCount.
 */
#include "page/about/about_logic.h"

#include "app_config.h"
#include "common/thread_utils.h"
#include "global/global_state.h"
#include "page/main/home/home_logic.h"
#include "page/update_download/version_check.h"
#include "platform/platform.h"
#include "platform/windows/windows_reg_utils.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "tools/navigator.h"
#include "tools/url_launcher.h"

#include <QDateTime>
#include <QPointer>

AboutLogic::AboutLogic(QObject *parent) : QObject(parent), m_state(new AboutState(this)) {}

void AboutLogic::onReady() { m_state->version = DeviceUtils::versionName(); }

void AboutLogic::openPrivacyPolicy() { UrlLauncher::openWebsitePage(QStringLiteral("privacy-policy")); }

void AboutLogic::openTermsOfService() { UrlLauncher::openWebsitePage(QStringLiteral("terms-of-use")); }

void AboutLogic::clickProxy(bool useProxy) { _clickProxy(useProxy).detach(); }

Task<void> AboutLogic::_clickProxy(bool useProxy)
{
    if (!m_state->proxySwitchEnabled())
        co_return;
    QPointer<AboutLogic> self(this);
    m_state->isUseProxy = useProxy;
    LocalStorage::setBool(StorageKey::isUseProxy, useProxy);
    // Turning proxy mode on, or any platform but Windows, stops after saving; the registry is
    // touched only when turning it off on Windows.
    if (useProxy || !Platform::isWindows())
        co_return; // on: takes effect at the next connect
    // Off: the system proxy goes at once (only a setting that is ours).
    const WorkerLog log = co_await ThreadUtils::run([] {
        WorkerLog lines;
        WindowsRegUtils::cancelProxy(lines);
        return lines;
    });
    writeOperationLog(log);
}

void AboutLogic::getAppVersion()
{
    // The sign-in opener is optional: with HomeLogic::openBrowserSignIn unset, the lambda does
    // nothing.
    auto openSignIn = [] {
        if (HomeLogic::openBrowserSignIn)
            HomeLogic::openBrowserSignIn();
    };
    VersionCheck::manualCheck(std::move(openSignIn)).detach();
}

void AboutLogic::tapLogo(qint64 nowMs)
{
    if (nowMs < 0)
        nowMs = QDateTime::currentMSecsSinceEpoch();
    // With a 500 ms gap, taps at 1000, 1300, 1700 and 2300 give counts 0 (1000 ms since the start
    // value 0), 1, 2 and then 0 again. The question therefore needs logTapCount+1 quick taps.
    m_tapCount = nowMs - m_lastTapMs >= maxTapGapMs ? 0 : m_tapCount + 1;
    m_lastTapMs = nowMs;
    if (m_tapCount < AppConfig::instance().environment().logTapCount)
        return;
    // Reset here so the next question needs a fresh run of taps.
    m_tapCount = 0;
    showLogQuestion();
}

void AboutLogic::showLogQuestion()
{
    const QString text = QStringLiteral("version is ") + QString::number(DeviceUtils::versionCode()) +
                         QStringLiteral(",是否查看日志？");
    // Cancel does nothing; confirm opens the "/log" route.
    DialogUtils::showConfirmDialog([] {}, [] { Navigator::instance().open(QStringLiteral("/log")); }, QString(), text);
}
