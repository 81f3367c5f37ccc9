#pragma once
#include <QSize>
#include <QString>
#include <optional>

class QWindow;

struct WindowOptions {
    QSize size;
    QSize minimumSize;
    bool center = true;
    QString title;
    bool titleBarHidden = false;
};

// The desktop window's options, requested at start and applied to the main
// window as soon as it exists: size, minimum size, centred, title, shown and focused.
class WindowManager {
public:
    static WindowManager &instance();

    void setOptions(const WindowOptions &options) { m_options = options; }
    const std::optional<WindowOptions> &options() const { return m_options; }

    // Applies the requested options and shows the window (restored, focused).
    void applyTo(QWindow *window) const;

private:
    std::optional<WindowOptions> m_options;
};
