#pragma once
// The GeoIP country database the stand-in publishes under "/download/" with
// its ".sha256sum" digest file, and the knobs tests turn.

#include <QByteArray>
#include <QString>

#include <optional>

struct SandboxGeoip {
    static inline const QString databasePath = QStringLiteral("/download/GeoIP2-Country.mmdb");
    static inline const QString digestPath = QStringLiteral("/download/GeoIP2-Country.mmdb.sha256sum");

    // The published database; by default a sample newer than the client's asset.
    QByteArray database = defaultDatabase();
    // The digest file's body as served; none serves the "sha256sum" line of `database`.
    std::optional<QByteArray> digestFile;
    // The next this many downloads announce the whole length, send half of
    // the bytes and close the connection.
    int truncatedDownloads = 0;

    QByteArray digestFileBody() const;
    // "<64 lower-case hex digits>  GeoIP2-Country.mmdb\n", as sha256sum writes it.
    static QByteArray sha256sumLine(const QByteArray &bytes);
    static QByteArray defaultDatabase();
};
