// The published digest of the GeoIP database (the ".sha256sum" body): read
// into a digest, then used for the start-up check of a downloaded candidate.
//
// Checked beyond the sanitizers: only 64 lower-case hex digits are ever
// accepted, and the candidate replaces the core's database exactly when the
// accepted digest is the candidate's own.

#include "fuzz_support.h"

#include "connection/geoip_digest.h"
#include "connection/geoip_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

TREVO_FUZZ_INIT()

namespace {
const QByteArray kOld = "old database";
const QByteArray kCandidate = "downloaded database";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

[[noreturn]] void fail(const char *what, const QString &body)
{
    std::fprintf(FuzzSupport::report(), "%s\nbody: %s\n", what, body.toUtf8().toPercentEncoding().constData());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto digest = GeoipDigest::fromDigestFile(body);
    if (!digest)
        return 0;
    if (digest->size() != 64 || digest->contains(QRegularExpression(QStringLiteral("[^0-9a-f]"))))
        fail("an accepted digest that is not 64 lower-case hex digits", body);

    const QString connectPath = FuzzSupport::configDir() + QStringLiteral("/Country.mmdb");
    const QString downloadPath = FuzzSupport::configDir() + QStringLiteral("/Country.mmdb.download");
    writeFile(connectPath, kOld);
    writeFile(downloadPath, kCandidate);
    const GeoipFileReport report = checkGeoipFiles(connectPath, downloadPath, *digest);
    const bool own = *digest == QString::fromLatin1(QCryptographicHash::hash(kCandidate, QCryptographicHash::Sha256).toHex());
    const bool promoted = report.candidate == GeoipFileReport::Candidate::promoted;
    if (promoted != own)
        fail(own ? "the candidate with its own digest was not promoted" : "a candidate was promoted on another digest", body);
    if (readFile(connectPath) != (promoted ? kCandidate : kOld))
        fail("the core's database is neither the old nor the promoted file", body);
    return 0;
}
