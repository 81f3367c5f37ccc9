/*
 * Checks a folder left after the crash writer was killed: each known file is read only if present
 * and matched against the self-checking contents CrashPayload defines. The core configuration must
 * parse as JSON or TOML and hold the full rule list and two verifiable passwords. Crash-probe
 * entries from the live operation log and from both zip archives go into one set of sequence
 * numbers, and the gap check runs over that set last. problems() first re-points PathConstant at
 * the folder, so all later path lookups in the process refer to it.
 */
#include "crash_folder_check.h"

#include "crash_payload.h"

#include "config/path_constant.h"
#include "tools/encrypt_utils.h"
#include "tools/log_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <toml++/toml.h>
#include <zip.h>

#include <map>
#include <set>

namespace {
// Absent files give nullopt and are skipped by callers; an unopenable file gives placeholder
// bytes, so it fails the content checks instead of passing as absent.
std::optional<QByteArray> readIfPresent(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// ok is true only for a parse without error whose top level is an object; for an array or a
// scalar, ok is false and the object returned is empty.
QJsonObject objectOf(const QByteArray &bytes, bool *ok)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    *ok = error.error == QJsonParseError::NoError && document.isObject();
    return document.object();
}

// The core configuration in whichever form the platform writes (JSON with the
// token enciphered, or TOML): both proxies with the token and every rule.
bool completeCoreConfiguration(const QByteArray &bytes)
{
    // Both forms fill these two counts, and one shared test judges them after the branch.
    QStringList passwords;
    qsizetype rules = 0;
    // The form is chosen by the first byte: '{' means JSON, and anything else is parsed as TOML.
    if (bytes.startsWith('{')) {
        bool ok = false;
        const QJsonObject root = objectOf(bytes, &ok);
        if (!ok)
            return false;
        rules = root.value(QStringLiteral("rules")).toArray().size();
        for (const QJsonValue &proxy : root.value(QStringLiteral("proxies")).toArray()) {
            try {
                // A cut cipher text makes aesDecrypt throw CipherError, which is caught here and
                // turned into an incomplete file.
                passwords << EncryptUtils::aesDecrypt(proxy.toObject().value(QStringLiteral("password")).toString());
            } catch (const CipherError &) {
                return false;
            }
        }
    } else {
        try {
            const toml::table root = toml::parse(bytes.toStdString());
            // A missing or non-array rules key leaves the count at 0, which fails the check below.
            if (const toml::array *array = root["rules"].as_array())
                rules = qsizetype(array->size());
            // A proxy that is not a table, or has no password, adds an empty string, and
            // CrashPayload::check rejects it.
            if (const toml::array *proxies = root["proxies"].as_array())
                for (const auto &proxy : *proxies)
                    passwords << QString::fromStdString(proxy.as_table() ? (*proxy.as_table())["password"].value_or(std::string()) : std::string());
        } catch (const toml::parse_error &) {
            // A file cut in the middle usually fails to parse, which counts as incomplete.
            return false;
        }
    }
    // A complete file has exactly 201 rules and 2 proxies; a file cut short has fewer.
    if (rules != 201 || passwords.size() != 2)
        return false;
    // Each password must be a whole payload whose digest matches.
    for (const QString &password : passwords)
        if (!CrashPayload::check(password))
            return false;
    return true;
}

// The log entries of the harness in one log text; a line that is cut or
// broken is a problem unless it is the last of the text.
void collectLogEntries(const QByteArray &text, const QString &where, std::set<qint64> &seqs, QStringList &problems)
{
    // Splitting text that ends in a newline leaves an empty final element, which the "last" test
    // below allows for.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        // Lines without the mark are the client's own entries and are not checked.
        const qsizetype mark = line.indexOf(CrashPayload::logMark);
        if (mark < 0)
            continue;
        const auto seq = CrashPayload::check(line.mid(mark + CrashPayload::logMark.size()));
        // For "a\nb\n", split gives ["a","b",""], so b at index 1 counts as last; a broken last
        // entry is the one being written at the kill and is tolerated.
        const bool last = i >= lines.size() - 1 || (i == lines.size() - 2 && lines.last().isEmpty());
        // Complete entries are kept even when last, so the gap check sees them.
        if (seq)
            seqs.insert(*seq);
        else if (!last)
            problems << where + QStringLiteral(": a broken entry before the end: ") + line.left(120);
    }
}

// Reads in 64 KiB chunks; ok stays true only if the loop ends on 0 (end of data) rather than on a
// negative read error.
QByteArray readZipEntry(zip_t *archive, zip_uint64_t index, bool *ok)
{
    QByteArray bytes;
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    *ok = file != nullptr;
    if (!file)
        return bytes;
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, qsizetype(n));
    *ok = n == 0; // a bad checksum shows as a read error at the end
    zip_fclose(file);
    return bytes;
}

void checkArchive(const QString &path, std::set<qint64> &seqs, QStringList &problems)
{
    int error = 0;
    // ZIP_CHECKCONS makes opening also check the archive's consistency, so an archive cut during
    // rotation is reported by name here.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        problems << QStringLiteral("archive does not open: ") + QFileInfo(path).fileName();
        return;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Every entry is read in full so its checksum is checked, but only operation.txt is scanned
    // for log entries.
    for (zip_int64_t i = 0; i < count; ++i) {
        bool ok = false;
        const QByteArray bytes = readZipEntry(archive, zip_uint64_t(i), &ok);
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        if (!ok)
            problems << QStringLiteral("archive entry does not read back: ") + QFileInfo(path).fileName() + QLatin1Char('/') + name;
        else if (name == QStringLiteral("operation.txt"))
            collectLogEntries(bytes, QFileInfo(path).fileName(), seqs, problems);
    }
    // The archive was opened read-only, so it is discarded, not closed with a write.
    zip_discard(archive);
}

// Entries are numbered from each writer's first number on: within one
// writer's numbers, everything between the oldest kept and the newest must be there.
void checkNoGap(const std::set<qint64> &seqs, QStringList &problems)
{
    // Sequence numbers are grouped by seq / 1000000, since each writer starts at a multiple of a
    // million (the test passes kill × 1000000).
    std::map<qint64, std::pair<qint64, qint64>> blocks; // writer -> (first, last) seen
    std::map<qint64, qint64> counts;
    for (qint64 seq : seqs) {
        const qint64 block = seq / 1000000;
        // The set iterates in ascending order, so the first insert for a block holds its smallest
        // number and each later one moves the last.
        auto [it, fresh] = blocks.try_emplace(block, seq, seq);
        it->second.second = seq;
        ++counts[block];
    }
    for (const auto &[block, range] : blocks) {
        // Only the span from the oldest kept entry to the newest is checked, so entries rotated
        // out before the oldest are not counted; for 2000003, 2000004 and 2000006, the expected
        // count is 4 against 3 seen, giving one lost.
        const qint64 expected = range.second - range.first + 1;
        if (counts[block] != expected)
            problems << QStringLiteral("operation log lost %1 entries between %2 and %3")
                            .arg(expected - counts[block])
                            .arg(range.first)
                            .arg(range.second);
    }
}
} // namespace

QStringList CrashFolderCheck::problems(const QString &configDir, const QString &deviceId)
{
    QStringList problems;
    PathConstant::initWith(configDir);

    // The store must be a JSON object; crash_probe may be absent, but if present it must be a
    // whole payload.
    if (const auto store = readIfPresent(PathConstant::windowsSpFilePath())) {
        bool ok = false;
        const QJsonObject object = objectOf(*store, &ok);
        if (!ok)
            problems << QStringLiteral("config_sp.json is not a JSON object");
        else if (object.contains(QStringLiteral("crash_probe")) &&
                 !CrashPayload::check(object.value(QStringLiteral("crash_probe")).toString()))
            problems << QStringLiteral("config_sp.json holds a broken value");
    }
    // An empty user file is accepted as no session; otherwise the token must be a whole payload.
    if (const auto user = readIfPresent(PathConstant::userInfoFilePath()); user && !user->isEmpty()) {
        bool ok = false;
        const QJsonObject object = objectOf(*user, &ok);
        if (!ok || !CrashPayload::check(object.value(QStringLiteral("token")).toString()))
            problems << QStringLiteral("userInfo.json is not a complete user record");
    }
    // The device id must equal the given identifier byte for byte; at most 80 bytes are shown in
    // the problem line.
    if (const auto id = readIfPresent(PathConstant::norvaleIDFilePath()); id && QString::fromUtf8(*id) != deviceId)
        problems << QStringLiteral("deviceID.txt is not the device identifier: ") + QString::fromUtf8(id->left(80));
    // An empty core configuration is accepted, like an absent one.
    if (const auto config = readIfPresent(PathConstant::configFilePath()); config && !config->isEmpty()) {
        if (!completeCoreConfiguration(*config))
            problems << QStringLiteral("the core configuration is not one complete file");
    }
    // The database must be exactly the 64 KiB image rebuilt from the sequence number in its first
    // line.
    if (const auto database = readIfPresent(PathConstant::dbFilePath()); database && !CrashPayload::checkDatabase(*database))
        problems << QStringLiteral("the GeoIP database is not a complete database (%1 bytes)").arg(database->size());

    // One set serves the live log and both archives, so a gap across rotation is caught.
    std::set<qint64> seqs;
    if (const auto log = readIfPresent(PathConstant::operationLogPath()))
        collectLogEntries(*log, QStringLiteral("operation.txt"), seqs, problems);
    for (const QString &archive : {LogUtils::olderArchive, LogUtils::newerArchive}) {
        const QString path = QDir(LogUtils::logDirPath()).filePath(archive);
        if (QFileInfo::exists(path))
            checkArchive(path, seqs, problems);
    }
    // The gap check runs only after every source has added its numbers.
    checkNoGap(seqs, problems);
    return problems;
}
