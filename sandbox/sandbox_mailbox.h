#pragma once
// The stand-in's outgoing mail: one mailbox per address with every
// verification code sent to it. Codes are random six-digit numbers, so a test
// reads the mailbox (SandboxServer::mailbox, "GET /__sandbox/mailbox") rather
// than relying on a fixed code.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class SandboxRouter;

struct SandboxMail {
    QString email;   // as the request spelled it
    QString code;    // six digits
    QString purpose; // "register" or "forgetPwd"
    qint64 sentAtMs = 0;
};

class SandboxMailbox {
public:
    // Mails a new code for (address, purpose); it replaces the pending one
    // and always differs from it, so a resend never keeps an old code valid.
    QString sendCode(const QString &email, const QString &purpose);
    // Whether `code` is the pending code of (address, purpose).
    bool checkCode(const QString &email, const QString &purpose, const QString &code) const;
    // Uses up the pending code of (address, purpose).
    void consumeCode(const QString &email, const QString &purpose);

    // Every mail sent to the address, oldest first. Addresses compare
    // without regard to case, as the accounts do.
    QList<SandboxMail> mails(const QString &email) const;
    std::optional<SandboxMail> lastMail() const { return m_last; }

private:
    static QString boxKey(const QString &email) { return email.toLower(); }
    static QString pendingKey(const QString &email, const QString &purpose) { return email.toLower() + u'\n' + purpose; }

    QHash<QString, QList<SandboxMail>> m_boxes;
    QHash<QString, QString> m_pending;
    std::optional<SandboxMail> m_last;
};

// "GET /__sandbox/mailbox?email=<address>": the mails of one address.
void addMailboxRoutes(SandboxRouter &router);
