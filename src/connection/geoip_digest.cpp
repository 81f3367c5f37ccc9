/*
 * Splits and validates the published SHA-256 digest: firstField cuts at the first double space,
 * and accept trims, lower-cases and requires exactly 64 hexadecimal characters.
 */
#include "connection/geoip_digest.h"

QString GeoipDigest::firstField(const QString &digestFile)
{
    // For a body "<digest>  GeoIP2-Country.mmdb\n" this yields the digest alone; with no double
    // space the whole text goes on, and accept trims any line end.
    const qsizetype gap = digestFile.indexOf(QLatin1String("  "));
    return gap < 0 ? digestFile : digestFile.left(gap);
}

std::optional<QString> GeoipDigest::accept(const QString &field)
{
    const QString digest = field.trimmed().toLower();
    if (digest.size() != 64)
        return std::nullopt;
    for (const QChar c : digest) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
        if (!hex)
            return std::nullopt;
    }
    return digest;
}

std::optional<QString> GeoipDigest::fromDigestFile(const QString &digestFile) { return accept(firstField(digestFile)); }
