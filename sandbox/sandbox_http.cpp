/*
 * Implements the request accessors and reply builders the route handlers use. Header lookups
 * lower-case the wanted name and match it exactly, so they rely on requests storing names already
 * lower-cased. Envelope replies put code, message, success flag, data and a fresh request id into
 * one JSON object, which json() then serialises. Request ids come from a process-wide atomic
 * counter.
 */
#include "sandbox_http.h"

#include <QAtomicInteger>
#include <QUrlQuery>

namespace {
QString nextRequestId()
{
    static QAtomicInteger<quint64> counter;
    // The counter is read after incrementing and padded to eight digits, so the first call gives
    // "sbx-00000001". The atomic add keeps ids distinct across threads.
    return QStringLiteral("sbx-%1").arg(counter.fetchAndAddRelaxed(1) + 1, 8, 10, QLatin1Char('0'));
}
} // namespace

QByteArray SandboxRequest::header(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    // Headers are scanned in the order they were sent, so a repeated header yields its first
    // value.
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            return value;
    }
    return {};
}

bool SandboxRequest::hasHeader(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &entry : headers) {
        if (entry.first == wanted)
            return true;
    }
    return false;
}

QString SandboxRequest::queryValue(const QString &key) const
{
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<SandboxJson> SandboxRequest::jsonObject() const
{
    // Parsing runs without exceptions (last argument false), so malformed text becomes a discarded
    // value instead of throwing. A valid array or scalar body is also rejected, because only
    // objects count.
    SandboxJson parsed = SandboxJson::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

SandboxReply SandboxReply::ok(const SandboxJson &data)
{
    return envelope(200, QStringLiteral("SUCCESS"), QStringLiteral("success"), true, data);
}

SandboxReply SandboxReply::error(int status, const QString &code, const QString &msg)
{
    // Error envelopes carry JSON null as data and false as success.
    return envelope(status, code, msg, false, nullptr);
}

SandboxReply SandboxReply::envelope(int status, const QString &code, const QString &msg, bool success,
                                    const SandboxJson &data)
{
    SandboxJson body = SandboxJson::object();
    body["code"] = sjson::str(code);
    body["msg"] = sjson::str(msg);
    body["success"] = success;
    body["data"] = data;
    body["requestId"] = sjson::str(nextRequestId());
    return json(body, status);
}

SandboxReply SandboxReply::json(const SandboxJson &body, int status)
{
    SandboxReply reply;
    reply.status = status;
    // dump() without an indent gives compact text. The content type keeps its JSON default.
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
}

SandboxReply SandboxReply::raw(int status, const QByteArray &contentType, const QByteArray &body)
{
    SandboxReply reply;
    reply.status = status;
    reply.contentType = contentType;
    reply.body = body;
    return reply;
}

std::optional<QString> sjson::text(const SandboxJson &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> sjson::nonEmptyText(const SandboxJson &object, const char *key)
{
    auto value = text(object, key);
    // An empty string is treated like a missing key.
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

QString sjson::toQString(const SandboxJson &value)
{
    // Values that are not strings give an empty QString rather than an error.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

SandboxReply invalidParameter(const QString &msg)
{
    return SandboxReply::error(400, QStringLiteral("ERR_PARAM_INVALID"), msg);
}
