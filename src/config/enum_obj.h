#pragma once
#include <QString>

// The connection state; equal when the integers are equal (3 is not used).
class ConnectState {
public:
    static ConnectState unConnected() { return ConnectState(0); }
    static ConnectState connecting() { return ConnectState(1); }
    static ConnectState connected() { return ConnectState(2); }
    static ConnectState reloadConnect() { return ConnectState(4); }
    static ConnectState fromValue(int value) { return ConnectState(value); }

    int value() const { return m_value; }
    // "unConnected", "connecting", "connected" or "reloadConnect".
    QString name() const
    {
        switch (m_value) {
        case 1: return QStringLiteral("connecting");
        case 2: return QStringLiteral("connected");
        case 4: return QStringLiteral("reloadConnect");
        default: return QStringLiteral("unConnected");
        }
    }
    bool operator==(const ConnectState &other) const = default;

private:
    explicit ConnectState(int value) : m_value(value) {}
    int m_value;
};

// The chosen connection type; its text is what "connect_type_key" stores.
class ConnectType {
public:
    static ConnectType smart() { return ConnectType(QStringLiteral("smart")); }
    static ConnectType location() { return ConnectType(QStringLiteral("location")); }
    static ConnectType strategy() { return ConnectType(QStringLiteral("strategy")); }
    static ConnectType none() { return ConnectType(QStringLiteral("none")); }
    // A stored text; anything but "smart", "location" or "strategy" reads as smart.
    static ConnectType fromStored(const QString &text)
    {
        if (text == QLatin1String("location"))
            return location();
        if (text == QLatin1String("strategy"))
            return strategy();
        return smart();
    }

    const QString &text() const { return m_text; }
    bool operator==(const ConnectType &other) const = default;

private:
    explicit ConnectType(QString text) : m_text(std::move(text)) {}
    QString m_text;
};
