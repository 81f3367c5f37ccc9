#pragma once
#include <QString>

// Whether a session is held. Equal when the texts are equal.
class SignState {
public:
    static SignState signIn() { return SignState(QStringLiteral("signIn")); }
    static SignState signOut() { return SignState(QStringLiteral("signOut")); }
    static SignState offLine() { return SignState(QStringLiteral("offLine")); }

    const QString &text() const { return m_text; }
    bool operator==(const SignState &other) const = default;

private:
    explicit SignState(QString text) : m_text(std::move(text)) {}
    QString m_text;
};
