// Test controls under "/__sandbox/": the same operations SandboxServer offers
// in C++, for tests that run the sandbox as a separate process.

#include "sandbox_state.h"
#include "sandbox_router.h"
#include "sandbox_updates.h"

namespace {
SandboxReply addFault(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    QString error;
    // A body that is not a JSON object skips fromJson entirely, and the nullopt then reports the
    // generic body error instead of fromJson's message.
    const auto fault = body ? SandboxFault::fromJson(*body, &error) : std::nullopt;
    if (!fault)
        return invalidParameter(body ? error : QStringLiteral("The request body must be a JSON object"));
    state.faults.add(*fault);
    return SandboxReply::ok();
}

SandboxReply clearFaults(const SandboxRequest &, SandboxState &state)
{
    state.faults.clear();
    return SandboxReply::ok();
}

SandboxReply setIpCountry(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    // "country" must be non-empty text; it is stored upper-cased, the form the regional check
    // compares against the blocked list.
    const auto country = body ? sjson::nonEmptyText(*body, "country") : std::nullopt;
    if (!country)
        return invalidParameter(QStringLiteral("\"country\" is required"));
    state.content.ipCountry = country->toUpper();
    return SandboxReply::ok();
}

SandboxReply listRequests(const SandboxRequest &, SandboxState &state)
{
    SandboxJson list = SandboxJson::array();
    // Each recorded request is turned into JSON in the order it was recorded; the DELETE route on
    // the same path empties this list.
    for (const auto &recorded : state.records.requests)
        list.push_back(recordedRequestJson(recorded));
    return SandboxReply::ok(list);
}

SandboxReply clearRequests(const SandboxRequest &, SandboxState &state)
{
    state.records.requests.clear();
    return SandboxReply::ok();
}

SandboxReply lastEmailCode(const SandboxRequest &, SandboxState &state)
{
    // Only the most recent mail is reported; with none sent yet the reply is 404 ERR_NOT_FOUND
    // rather than an empty object.
    const auto code = state.mailbox.lastMail();
    if (!code)
        return SandboxReply::error(404, QStringLiteral("ERR_NOT_FOUND"), QStringLiteral("No code has been e-mailed yet"));
    return SandboxReply::ok({{"email", code->email.toStdString()},
                             {"code", code->code.toStdString()},
                             {"purpose", code->purpose.toStdString()}});
}

SandboxReply listUploads(const SandboxRequest &, SandboxState &state)
{
    SandboxJson list = SandboxJson::array();
    for (const auto &upload : state.records.uploads)
        list.push_back(upload.toJson());
    return SandboxReply::ok(list);
}

SandboxReply listFeedback(const SandboxRequest &, SandboxState &state)
{
    SandboxJson list = SandboxJson::array();
    for (const auto &feedback : state.records.feedback)
        list.push_back(feedback.toJson());
    return SandboxReply::ok(list);
}

// Any of: "database" (Base64 of the published bytes), "digestFile" (the
// digest file's body as served; null serves the true digest line of the
// database), "truncatedDownloads" (the next N downloads break off halfway).
SandboxReply setGeoip(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    if (!body)
        return invalidParameter(QStringLiteral("The request body must be a JSON object"));
    // Changes go to the copy next and reach state.geoip only after every key present has
    // validated, so one bad key leaves the whole GeoIP configuration as it was.
    SandboxGeoip next = state.geoip;
    if (body->contains("database")) {
        const auto text = sjson::text(*body, "database");
        // AbortOnBase64DecodingErrors makes text with invalid Base64 fail the decode instead of
        // having bad characters skipped.
        const auto decoded = text ? QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
                                  : QByteArray::FromBase64Result{};
        if (!decoded)
            return invalidParameter(QStringLiteral("\"database\" must be Base64 text"));
        next.database = *decoded;
    }
    if (body->contains("digestFile")) {
        const auto &value = body->at("digestFile");
        // An explicit null clears the override, so the digest route goes back to the digest
        // derived from the database, as the comment above says.
        if (value.is_null())
            next.digestFile.reset();
        else if (value.is_string())
            next.digestFile = QByteArray::fromStdString(value.get<std::string>());
        else
            return invalidParameter(QStringLiteral("\"digestFile\" must be text or null"));
    }
    if (body->contains("truncatedDownloads")) {
        const auto &value = body->at("truncatedDownloads");
        // The count must be an integer from 0 to 1000; for example 2 makes the next two database
        // downloads each send only half of the bytes, after which downloads are whole again.
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 1000)
            return invalidParameter(QStringLiteral("\"truncatedDownloads\" must be a count"));
        next.truncatedDownloads = int(value.get<long long>());
    }
    state.geoip = next;
    // The reply echoes digestFileBody() after the update, so a test sees exactly the text the
    // digest route will now serve.
    return SandboxReply::ok({{"digestFile", state.geoip.digestFileBody().toStdString()}});
}

SandboxReply expireToken(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    const auto token = body ? sjson::nonEmptyText(*body, "token") : std::nullopt;
    if (!token)
        return invalidParameter(QStringLiteral("\"token\" is required"));
    // An unknown token gives 404 ERR_NOT_FOUND; a known one is expired through state.sessions.
    if (!state.sessions.expire(*token))
        return SandboxReply::error(404, QStringLiteral("ERR_NOT_FOUND"), QStringLiteral("No such session token"));
    return SandboxReply::ok();
}
} // namespace

void addControlRoutes(SandboxRouter &router)
{
    // None of the control routes is wrapped in withSession, so each one is reachable without a
    // session token.
    const QString &c = sandbox_path::control;
    router.add("POST", c + QStringLiteral("/faults"), addFault);
    router.add("DELETE", c + QStringLiteral("/faults"), clearFaults);
    router.add("POST", c + QStringLiteral("/ipCountry"), setIpCountry);
    router.add("GET", c + QStringLiteral("/requests"), listRequests);
    router.add("DELETE", c + QStringLiteral("/requests"), clearRequests);
    router.add("GET", c + QStringLiteral("/emailCode"), lastEmailCode);
    router.add("GET", c + QStringLiteral("/uploads"), listUploads);
    router.add("GET", c + QStringLiteral("/feedback"), listFeedback);
    router.add("POST", c + QStringLiteral("/expireToken"), expireToken);
    router.add("POST", c + QStringLiteral("/geoip"), setGeoip);
    router.add("POST", c + QStringLiteral("/release"), publishReleaseControl);
}
