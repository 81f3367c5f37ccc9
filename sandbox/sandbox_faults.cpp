/*
 * Holds injected failures for the sandbox: fromJson checks a test's description and builds a
 * SandboxFault, add queues it, and take hands out the first queued fault for a method and path,
 * counting down its times until it is removed. injectedReply turns a fault into the answer to
 * send, either a raw body or an envelope.
 */
#include "sandbox_faults.h"

SandboxReply SandboxFault::injectedReply() const
{
    // A raw body takes precedence over code and msg, and its status defaults to 200.
    if (!rawBody.isEmpty())
        return SandboxReply::raw(status != 0 ? status : 200, rawContentType, rawBody);
    const int httpStatus = status != 0 ? status : 400;
    const bool is2xx = httpStatus >= 200 && httpStatus < 300;
    // With no status, code or msg the answer is 400, "ERR_INJECTED", "Injected failure". Status
    // 204 with no code gives "SUCCESS" and the success flag; status 200 with code "X" leaves the
    // flag false.
    const QString envelopeCode = !code.isEmpty() ? code : (is2xx ? QStringLiteral("SUCCESS") : QStringLiteral("ERR_INJECTED"));
    const QString message = !msg.isEmpty() ? msg : (is2xx ? QStringLiteral("success") : QStringLiteral("Injected failure"));
    return SandboxReply::envelope(httpStatus, envelopeCode, message, is2xx && envelopeCode == QLatin1String("SUCCESS"),
                                  nullptr);
}

std::optional<SandboxFault> SandboxFault::fromJson(const SandboxJson &json, QString *error)
{
    auto fail = [&](const QString &text) -> std::optional<SandboxFault> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!json.is_object())
        return fail(QStringLiteral("The fault must be a JSON object"));
    SandboxFault fault;
    const auto path = sjson::nonEmptyText(json, "path");
    if (!path || !path->startsWith(QLatin1Char('/')))
        return fail(QStringLiteral("\"path\" must be an absolute path"));
    fault.path = *path;
    // The method defaults to GET and is stored upper-cased, so "post" becomes POST.
    fault.method = sjson::text(json, "method").value_or(QStringLiteral("GET")).toUpper().toLatin1();
    auto readInt = [&](const char *key, int &target, int minimum) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null())
            return true;
        // An absent or null key keeps the field's default; any value above 600000 is refused for
        // every key, e.g. delayMs 600001.
        if (!it->is_number_integer() || it->get<long long>() < minimum || it->get<long long>() > 600000)
            return false;
        target = int(it->get<long long>());
        return true;
    };
    if (!readInt("times", fault.times, 1))
        return fail(QStringLiteral("\"times\" must be a positive integer"));
    // Status 0 means unset; any other value must lie in 100..599.
    if (!readInt("status", fault.status, 0) || (fault.status != 0 && (fault.status < 100 || fault.status > 599)))
        return fail(QStringLiteral("\"status\" must be an HTTP status code"));
    if (!readInt("delayMs", fault.delayMs, 0))
        return fail(QStringLiteral("\"delayMs\" must be a non-negative integer"));
    fault.code = sjson::text(json, "code").value_or(QString());
    fault.msg = sjson::text(json, "msg").value_or(QString());
    fault.rawBody = sjson::text(json, "body").value_or(QString()).toUtf8();
    if (const auto type = sjson::nonEmptyText(json, "contentType"))
        fault.rawContentType = type->toUtf8();
    fault.newToken = sjson::text(json, "newToken").value_or(QString());
    return fault;
}

void SandboxFaults::add(const SandboxFault &fault)
{
    // A fault with no remaining times is not queued.
    if (fault.times > 0)
        m_faults.append(fault);
}

std::optional<SandboxFault> SandboxFaults::take(const QByteArray &method, const QString &path)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        SandboxFault &fault = m_faults[i];
        if (fault.method != method || fault.path != path)
            continue;
        // The copy is taken before the count drops, so the caller sees the times value as it was
        // before this use.
        SandboxFault taken = fault;
        if (--fault.times <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}
