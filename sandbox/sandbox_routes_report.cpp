// Feedback reports and the upload of packed logs.

#include "sandbox_auth.h"
#include "sandbox_multipart.h"

#include <QCryptographicHash>

namespace {
SandboxReply addProblem(const SandboxRequest &request, SandboxState &state, const SandboxCaller &caller)
{
    const auto body = request.jsonObject();
    const auto problem = body ? sjson::nonEmptyText(*body, "problem") : std::nullopt;
    if (!problem)
        return invalidParameter(QStringLiteral("Please describe the problem"));
    // The email is checked only after the problem text, so a body missing both reports the missing
    // problem first.
    const auto email = sjson::nonEmptyText(*body, "reportEmail");
    if (!email || !looksLikeEmail(*email))
        return invalidParameter(QStringLiteral("Email is invalid"));
    // The feedback is recorded under the session caller, and a missing "logTag" is stored as empty
    // text; the control feedback route lists these records.
    state.records.feedback.append(
        SandboxFeedback{caller.userUuid, *problem, *email, sjson::text(*body, "logTag").value_or(QString())});
    return SandboxReply::ok();
}

SandboxReply uploadLogs(const SandboxRequest &request, SandboxState &state, const SandboxCaller &caller)
{
    const QString logName = QString::fromUtf8(request.header("norvale-log-name"));
    const QString deviceCode = QString::fromUtf8(request.header("norvale-devicecode"));
    // The MD5 header is trimmed, and all three headers must be present before the body is parsed
    // at all.
    const QString md5 = QString::fromUtf8(request.header("norvale-log-md5")).trimmed();
    if (logName.isEmpty() || deviceCode.isEmpty() || md5.isEmpty())
        return invalidParameter(
            QStringLiteral("The headers \"norvale-log-name\", \"norvale-devicecode\" and \"norvale-log-md5\" are required"));

    // The content-type header is handed to parseMultipart with the raw body; a body that cannot be
    // read as multipart under it gives nullopt and a parameter error.
    const auto parts = parseMultipart(request.header("content-type"), request.body);
    if (!parts)
        return invalidParameter(QStringLiteral("The upload must be multipart form data"));
    // The first part named "file" is the upload; any other parts are ignored.
    const auto file = std::find_if(parts->begin(), parts->end(), [](const SandboxFormPart &p) {
        return p.name == QLatin1String("file");
    });
    if (file == parts->end())
        return invalidParameter(QStringLiteral("The form has no \"file\" field"));

    // Qt's hex digest is lower case and the comparison ignores case, so an upper-case MD5 header
    // also matches; on a mismatch nothing is stored.
    const QString actual = QString::fromLatin1(QCryptographicHash::hash(file->content, QCryptographicHash::Md5).toHex());
    if (actual.compare(md5, Qt::CaseInsensitive) != 0)
        return SandboxReply::error(400, QStringLiteral("ERR_LOG_MD5_MISMATCH"),
                                   QStringLiteral("The uploaded file is damaged (checksum mismatch), please try again"));

    // The full request headers and file bytes are kept so tests can inspect exactly what the
    // client sent through the control uploads route.
    state.records.uploads.append(
        SandboxUpload{caller.userUuid, logName, deviceCode, md5, file->fileName, file->content, request.headers});
    return SandboxReply::ok();
}
} // namespace

void addReportRoutes(SandboxRouter &router)
{
    using namespace sandbox_path;
    router.add("POST", reportApi + QStringLiteral("/problem/add"), withSession(addProblem));
    router.add("POST", reportApi + QStringLiteral("/diagLog/upload"), withSession(uploadLogs));
}
