#pragma once
// The clipboard as a service: screens put text there through it, and tests
// (or a session without a display) use the in-memory one.

#include <QString>
#include <memory>

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The system clipboard unless another one was installed.
    static Clipboard &instance();
    // Installs `clipboard` (null: back to the system clipboard).
    static void setInstance(std::unique_ptr<Clipboard> clipboard);

    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

// Keeps the text in the process and counts the writes.
class MemoryClipboard : public Clipboard {
public:
    void setText(const QString &text) override
    {
        m_text = text;
        ++m_writes;
    }
    QString text() const override { return m_text; }
    int writes() const { return m_writes; }

private:
    QString m_text;
    int m_writes = 0;
};
