#pragma once
#include <QObject>

// What the main screen listens to while it is open: the window's close,
// minimise and restore (desktops), the application lifecycle, and URLs of
// the client's scheme. Registered when the main screen opens and
// unregistered when it closes.
class MainPageEvents : public QObject {
    Q_OBJECT

public:
    explicit MainPageEvents(QObject *parent = nullptr);
    ~MainPageEvents() override;

    void onWindowClose();
    void onWindowMinimize();
    void onWindowRestore();
    void didChangeAppLifecycleState(const QString &state);
    void onUrlReceived(const QString &url);

private:
    int m_windowListener = 0;
    int m_urlListener = 0;
};
