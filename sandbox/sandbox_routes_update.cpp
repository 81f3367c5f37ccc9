// Update archives and the control that publishes a release.

#include "sandbox_router.h"
#include "sandbox_state.h"
#include "sandbox_updates.h"

#include <QCryptographicHash>

namespace {
// Serves a published archive by its exact request path, or a 404 with ERR_NOT_FOUND. While an
// earlyClose count remains for the path, each download uses up one count, announces the full size
// and sends only half the bytes. For example, a 1000-byte archive with a count of 2 is cut to 500
// bytes twice and then served whole.
SandboxReply archive(const SandboxRequest &request, SandboxState &state)
{
    SandboxUpdates &updates = state.updates;
    const auto found = updates.archives.constFind(request.path);
    if (found == updates.archives.constEnd())
        return SandboxReply::error(404, QStringLiteral("ERR_NOT_FOUND"), QStringLiteral("No such archive: %1").arg(request.path));
    SandboxReply reply = SandboxReply::raw(200, "application/zip", *found);
    // QHash operator[] inserts a zero count for a path that has none, so the test below simply
    // fails for it.
    int &broken = updates.truncatedDownloads[request.path];
    if (broken > 0) {
        --broken;
        // The server's writeReply treats a non-negative sendOnlyBytes as a broken reply and closes
        // the connection after that many body bytes.
        reply.sendOnlyBytes = found->size() / 2;
    }
    return reply;
}

// Gives the lower-case hex MD5 of the bytes, the form placed in apkMd5.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
} // namespace

// Maps the exact, case-sensitive fault name to its value. Any other text, including an empty one,
// gives nullopt, which the control turns into an invalid-parameter reply.
std::optional<SandboxRelease::Fault> SandboxRelease::faultFromText(const QString &text)
{
    static const QHash<QString, Fault> names{{QStringLiteral("none"), Fault::none},
                                             {QStringLiteral("wrongDigest"), Fault::wrongDigest},
                                             {QStringLiteral("emptyDigest"), Fault::emptyDigest},
                                             {QStringLiteral("stall"), Fault::stall},
                                             {QStringLiteral("earlyClose"), Fault::earlyClose},
                                             {QStringLiteral("html404"), Fault::html404}};
    const auto found = names.constFind(text);
    return found == names.constEnd() ? std::nullopt : std::optional<Fault>(*found);
}

// Stores the archive under the download prefix plus its name, arms the chosen fault on that path
// and makes the release the only version record of its type. The returned record keeps the
// relative path, which the control makes absolute.
SandboxJson publishRelease(SandboxState &state, const SandboxRelease &release)
{
    const QString path = SandboxUpdates::downloadPrefix + release.archiveName;
    state.updates.archives.insert(path, release.archive);
    // Drops a truncation count left by an earlier publish of the same name; the earlyClose case
    // below sets it again.
    state.updates.truncatedDownloads.remove(path);

    QString digest = md5Of(release.archive);
    using Fault = SandboxRelease::Fault;
    switch (release.fault) {
    case Fault::wrongDigest:
        // Hashing the archive with extra bytes appended gives a digest that does not match what
        // the download serves.
        digest = md5Of(release.archive + "tampered");
        break;
    case Fault::emptyDigest:
        digest.clear();
        break;
    // Registers a fault on the download path that carries stallMs as its delay and faultTimes as
    // its times; the server's answer applies that delay before replying.
    case Fault::stall: {
        SandboxFault stall;
        stall.path = path;
        stall.times = release.faultTimes;
        stall.delayMs = release.stallMs;
        state.faults.add(stall);
        break;
    }
    case Fault::earlyClose:
        state.updates.truncatedDownloads.insert(path, release.faultTimes);
        break;
    // Registers a fault with status 404 and an HTML page as its raw body, so a download can meet a
    // web page instead of the archive or a JSON error.
    case Fault::html404: {
        SandboxFault page;
        page.path = path;
        page.times = release.faultTimes;
        page.status = 404;
        page.rawBody = "<!DOCTYPE html><html><head><title>404 Not Found</title></head>"
                       "<body><h1>Not Found</h1></body></html>";
        state.faults.add(page);
        break;
    }
    case Fault::none:
        break;
    }

    SandboxJson record = SandboxJson::object();
    record["apkMd5"] = digest.toStdString();
    record["apkSize"] = release.archive.size();
    record["createdAt"] = "2024-06-01 10:00:00";
    record["downloadURL"] = path.toStdString();
    record["id"] = 100;
    record["minVersionCode"] = release.minVersionCode.toStdString();
    record["modifyContent"] = release.modifyContent.toStdString();
    record["type"] = release.type.toStdString();
    record["updateStatus"] = 1;
    record["updatedAt"] = "2024-06-01 10:00:00";
    record["versionCode"] = 100;
    record["versionName"] = release.versionName.toStdString();
    // Replaces every record of this type, the seeded one included, so a version check for that
    // type sees only this release.
    state.content.versions.insert(release.type, SandboxJson::array({record}));
    return record;
}

// A prefix route, so every GET below the download prefix reaches archive, which then matches the
// full path.
void addUpdateRoutes(SandboxRouter &router) { router.addPrefix("GET", SandboxUpdates::downloadPrefix, archive); }

// Reads the JSON body into a SandboxRelease and answers an invalid-parameter reply at the first
// bad field, then publishes it. versionName and a non-empty Base64 archive are required. The other
// fields fall back to the defaults of SandboxRelease, except minVersionCode, which becomes empty.
SandboxReply publishReleaseControl(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    if (!body)
        return invalidParameter(QStringLiteral("The request body must be a JSON object"));
    SandboxRelease release;
    const auto versionName = sjson::nonEmptyText(*body, "versionName");
    if (!versionName)
        return invalidParameter(QStringLiteral("\"versionName\" is required"));
    release.versionName = *versionName;
    release.type = sjson::nonEmptyText(*body, "type").value_or(release.type);
    release.minVersionCode = sjson::text(*body, "minVersionCode").value_or(QString());
    release.modifyContent = sjson::text(*body, "modifyContent").value_or(release.modifyContent);
    release.archiveName = sjson::nonEmptyText(*body, "archiveName").value_or(release.archiveName);
    // Only a plain file name is accepted, so the stored path is the prefix followed by a single
    // segment.
    if (release.archiveName.contains(QLatin1Char('/')))
        return invalidParameter(QStringLiteral("\"archiveName\" must be a plain file name"));
    const auto archiveText = sjson::text(*body, "archive").value_or(QString());
    // AbortOnBase64DecodingErrors makes any invalid character fail the decode instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(archiveText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return invalidParameter(QStringLiteral("\"archive\" must be non-empty Base64 text"));
    release.archive = *decoded;
    if (const auto faultText = sjson::text(*body, "fault")) {
        const auto fault = SandboxRelease::faultFromText(*faultText);
        if (!fault)
            return invalidParameter(QStringLiteral("\"fault\" is one of none, wrongDigest, emptyDigest, stall, earlyClose, html404"));
        release.fault = *fault;
    }
    // faultTimes and stallMs share one check: when present, each must be a JSON integer from 0 to
    // 3600000. For example, 5000 is kept, while -1, 2.5 or "5000" reject the whole request.
    for (const auto &[key, target] : {std::pair{"faultTimes", &release.faultTimes}, std::pair{"stallMs", &release.stallMs}}) {
        if (!body->contains(key))
            continue;
        const auto &value = body->at(key);
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 3600000)
            return invalidParameter(QStringLiteral("\"%1\" must be a count").arg(QString::fromLatin1(key)));
        *target = int(value.get<long long>());
    }
    SandboxJson record = publishRelease(state, release);
    // Turns the relative download path into an absolute URL for this reply only; the stored
    // version record keeps the relative one.
    record["downloadURL"] = state.absoluteUrl(sjson::toQString(record["downloadURL"])).toStdString();
    return SandboxReply::ok(record);
}
