#pragma once
// The client's screens driven like a user would, against the real stand-in:
// the root view, signed in through the stand-in where a case needs it, with
// the browser sign-in and the web links recorded instead of opened.

#include "global/global_state.h"
#include "page/main/home/home_logic.h"
#include "support/qml_window_test.h"
#include "tools/navigator.h"
#include "tools/url_launcher.h"

#include <QUrl>

class ScreensTest : public AppUiTest {
protected:
    void SetUp() override
    {
        AppUiTest::SetUp();
        m_savedBrowserSignIn = HomeLogic::openBrowserSignIn;
        HomeLogic::openBrowserSignIn = [this] { ++browserSignIns; };
        UrlLauncher::setLauncherForTesting([this](const QUrl &url) {
            openedPages << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        HomeLogic::openBrowserSignIn = m_savedBrowserSignIn;
        AppUiTest::TearDown();
    }
    QStringList routes() const { return Navigator::instance().routes(); }
    bool waitForRoutes(const QStringList &expected, int ms = 8000)
    {
        return spinUntil([&] { return routes() == expected; }, ms);
    }
    // The route on top shows its screen (and only it).
    bool showing(const QString &objectName) { return waitForItem(objectName) && item(objectName)->isVisible(); }

    int browserSignIns = 0;
    QStringList openedPages;

private:
    std::function<void()> m_savedBrowserSignIn;
};
