#pragma once
// The sandbox's own view of one HTTP exchange: the request as the route
// handlers read it and the reply they build. Kept free of QHttpServer types
// so that handlers stay plain functions.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

using SandboxJson = nlohmann::ordered_json;
using SandboxHeaders = QList<QPair<QByteArray, QByteArray>>;

struct SandboxRequest {
    QByteArray method;      // "GET", "POST", "DELETE", ...
    QString path;           // without the query
    QString query;          // raw query text without "?", as sent
    SandboxHeaders headers; // names in lower case, values as sent
    QByteArray body;

    // The first value of a header (name in any case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // A query value, percent-decoded; empty when absent.
    QString queryValue(const QString &key) const;
    // The body as a JSON object; nullopt when it is not one.
    std::optional<SandboxJson> jsonObject() const;
};

struct SandboxReply {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    SandboxHeaders headers;
    // A broken transfer: with 0 or more, the headers announce the whole body
    // but only this many bytes of it are sent before the connection closes.
    qint64 sendOnlyBytes = -1;

    // Envelope answers: {"code","msg","success","data","requestId"}.
    static SandboxReply ok(const SandboxJson &data = nullptr);
    static SandboxReply error(int status, const QString &code, const QString &msg);
    static SandboxReply envelope(int status, const QString &code, const QString &msg, bool success,
                                 const SandboxJson &data);
    // A JSON body without envelope.
    static SandboxReply json(const SandboxJson &body, int status = 200);
    static SandboxReply raw(int status, const QByteArray &contentType, const QByteArray &body);
};

// Small JSON helpers shared by the route handlers.
namespace sjson {
inline SandboxJson str(const QString &text) { return text.toStdString(); }
// The value under `key` when it is a JSON string.
std::optional<QString> text(const SandboxJson &object, const char *key);
// The value under `key` when it is a non-empty JSON string.
std::optional<QString> nonEmptyText(const SandboxJson &object, const char *key);
QString toQString(const SandboxJson &value);
} // namespace sjson

// The standard validation answer: 400 "ERR_PARAM_INVALID".
SandboxReply invalidParameter(const QString &msg);
