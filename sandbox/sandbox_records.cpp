/*
 * Turns the sandbox's kept records into JSON for tests to read back. Requests, uploads and
 * feedback each have their own converter, and they share two helpers: headers become a list of
 * name/value pairs, and bodies travel as text or as Base64.
 */
#include "sandbox_records.h"

namespace {
SandboxJson headersJson(const SandboxHeaders &headers)
{
    SandboxJson list = SandboxJson::array();
    for (const auto &[name, value] : headers)
        // Header bytes need not be UTF-8; JSON text must be.
        list.push_back({{"name", QString::fromUtf8(name).toStdString()}, {"value", QString::fromUtf8(value).toStdString()}});
    return list;
}

SandboxJson bodyJson(const QByteArray &body)
{
    // Readable text stays text; anything else (a multipart upload) travels as Base64.
    const QString text = QString::fromUtf8(body);
    // QString::fromUtf8 replaces invalid sequences, so re-encoding differs from the input exactly
    // when the body is not valid UTF-8; a NUL byte also sends the body to Base64.
    if (text.toUtf8() == body && !body.contains('\0'))
        return {{"text", text.toStdString()}};
    return {{"base64", body.toBase64().toStdString()}};
}
} // namespace

SandboxJson recordedRequestJson(const SandboxRecordedRequest &request)
{
    return {{"method", request.method.toStdString()},
            {"path", request.path.toStdString()},
            {"query", request.query.toStdString()},
            {"headers", headersJson(request.headers)},
            {"body", bodyJson(request.body)}};
}

SandboxJson SandboxUpload::toJson() const
{
    // "size" is the raw byte count while "content" is Base64, so a 3-byte file reports size 3 with
    // 4 characters of content.
    return {{"userUuid", userUuid.toStdString()}, {"logName", logName.toStdString()},
            {"deviceCode", deviceCode.toStdString()}, {"md5", md5.toStdString()},
            {"fileName", fileName.toStdString()}, {"size", content.size()},
            {"content", content.toBase64().toStdString()}, {"headers", headersJson(headers)}};
}

SandboxJson SandboxFeedback::toJson() const
{
    return {{"userUuid", userUuid.toStdString()}, {"problem", problem.toStdString()},
            {"reportEmail", reportEmail.toStdString()}, {"logTag", logTag.toStdString()}};
}
