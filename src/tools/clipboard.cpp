/*
 * Clipboard::instance creates a SystemClipboard on first use, which forwards to QGuiApplication's
 * clipboard and does nothing, or returns empty text, when there is none; setInstance replaces it,
 * and a null one is replaced again on the next instance call.
 */
#include "tools/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
class SystemClipboard : public Clipboard {
public:
    void setText(const QString &text) override
    {
        if (QClipboard *board = QGuiApplication::clipboard())
            board->setText(text);
    }
    QString text() const override
    {
        const QClipboard *board = QGuiApplication::clipboard();
        return board ? board->text() : QString();
    }
};

std::unique_ptr<Clipboard> &installed()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}
} // namespace

Clipboard &Clipboard::instance()
{
    if (!installed())
        installed() = std::make_unique<SystemClipboard>();
    return *installed();
}

void Clipboard::setInstance(std::unique_ptr<Clipboard> clipboard) { installed() = std::move(clipboard); }
