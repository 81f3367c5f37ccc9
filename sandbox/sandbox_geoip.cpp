/*
 * Holds the GeoIP database bytes and the digest file served with them. When tests set no digest
 * override, the digest file body is computed from the database itself.
 */
#include "sandbox_geoip.h"

#include <QCryptographicHash>
#include <QFile>

QByteArray SandboxGeoip::digestFileBody() const { return digestFile ? *digestFile : sha256sumLine(database); }

QByteArray SandboxGeoip::sha256sumLine(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  GeoIP2-Country.mmdb\n";
}

QByteArray SandboxGeoip::defaultDatabase()
{
    // Generated at build time by scripts/make-geoip-sample.py.
    QFile file(QStringLiteral(":/sandbox/GeoIP2-Country.mmdb"));
    // A resource that cannot be opened yields an empty database, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
