#pragma once
// Injected faults: the next `times` calls with a given method and path are
// answered differently from the normal behaviour.

#include "sandbox_http.h"

#include <QList>

struct SandboxFault {
    QByteArray method = "GET"; // upper case
    QString path;              // without query, e.g. "/norvale/api/clientUser/getInfo"
    int times = 1;

    int status = 0;         // HTTP status of the answer; 0 keeps the normal one (or 400 with a code)
    QString code;           // envelope code of an injected envelope answer
    QString msg;            // its message
    int delayMs = 0;        // answer this much later
    QByteArray rawBody;     // a non-envelope body, e.g. an HTML error page
    QByteArray rawContentType = "text/html; charset=utf-8";
    QString newToken;       // sent as "New-Token"; also becomes a valid token of the caller's session

    // Whether the fault replaces the normal answer (else it only delays or adds a header).
    bool replacesAnswer() const { return status != 0 || !code.isEmpty() || !rawBody.isEmpty(); }
    // The answer that replaces the normal one.
    SandboxReply injectedReply() const;

    // From the JSON of the control call; nullopt with `error` set when invalid.
    static std::optional<SandboxFault> fromJson(const SandboxJson &json, QString *error);
};

class SandboxFaults {
public:
    void add(const SandboxFault &fault);
    // Takes one use of the first fault matching the call, if any.
    std::optional<SandboxFault> take(const QByteArray &method, const QString &path);
    void clear() { m_faults.clear(); }
    qsizetype pending() const { return m_faults.size(); }

private:
    QList<SandboxFault> m_faults;
};
