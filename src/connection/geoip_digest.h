#pragma once
#include <QString>

#include <optional>

// The published digest of the GeoIP database, as its ".sha256sum" file
// carries it: "<64 hex digits>  <file name>".
namespace GeoipDigest {
// The text before the first two spaces (the whole text when there are none).
QString firstField(const QString &digestFile);
// The field as a lower-case digest when it is 64 hexadecimal characters
// (surrounding blanks and line ends aside); none for anything else, so that a
// garbled or missing digest never causes a download or a promotion.
std::optional<QString> accept(const QString &field);
// Both steps: the digest a ".sha256sum" body publishes, if it is usable.
std::optional<QString> fromDigestFile(const QString &digestFile);
} // namespace GeoipDigest
