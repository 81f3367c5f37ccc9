/*
 * Keeps verification codes per address and purpose and serves the control route that lists sent
 * mails. sendCode draws a code, stores it as pending under the lower-cased address joined with the
 * purpose, and appends a mail to that address's box. checkCode compares a code with the pending
 * entry, and consumeCode removes it, so a code stays valid until it is consumed or replaced by a
 * resend.
 */
#include "sandbox_mailbox.h"

#include "sandbox_router.h"
#include "sandbox_state.h"

#include <QDateTime>
#include <QRandomGenerator>

QString SandboxMailbox::sendCode(const QString &email, const QString &purpose)
{
    const QString previous = m_pending.value(pendingKey(email, purpose));
    QString code;
    do {
        // bounded(1000000) gives 0 to 999999, padded to six digits, so 42 becomes "000042". The
        // loop redraws only when the result equals the previous pending code.
        code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    } while (code == previous);
    m_pending.insert(pendingKey(email, purpose), code);
    const SandboxMail mail{email, code, purpose, QDateTime::currentMSecsSinceEpoch()};
    m_boxes[boxKey(email)].append(mail);
    m_last = mail;
    return code;
}

bool SandboxMailbox::checkCode(const QString &email, const QString &purpose, const QString &code) const
{
    const auto pending = m_pending.constFind(pendingKey(email, purpose));
    // An empty code never matches, even when the stored code is somehow empty.
    return pending != m_pending.constEnd() && !code.isEmpty() && *pending == code;
}

void SandboxMailbox::consumeCode(const QString &email, const QString &purpose)
{
    m_pending.remove(pendingKey(email, purpose));
}

QList<SandboxMail> SandboxMailbox::mails(const QString &email) const
{
    return m_boxes.value(boxKey(email));
}

namespace {
SandboxReply readMailbox(const SandboxRequest &request, SandboxState &state)
{
    const QString email = request.queryValue(QStringLiteral("email"));
    if (email.isEmpty())
        return invalidParameter(QStringLiteral("\"email\" is required"));
    SandboxJson list = SandboxJson::array();
    for (const SandboxMail &mail : state.mailbox.mails(email))
        list.push_back({{"email", mail.email.toStdString()},
                        {"code", mail.code.toStdString()},
                        {"purpose", mail.purpose.toStdString()},
                        {"sentAt", mail.sentAtMs}});
    return SandboxReply::ok(list);
}
} // namespace

void addMailboxRoutes(SandboxRouter &router)
{
    router.add("GET", sandbox_path::control + QStringLiteral("/mailbox"), readMailbox);
}
