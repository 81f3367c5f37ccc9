#pragma once
// Self-checking contents for the crash-safety harness: each write carries its
// sequence number and a digest of itself, so a file read after a kill is
// either one complete write or detectably broken.

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace CrashPayload {

inline QByteArray digest(qint64 seq, const QString &pad)
{
    return QCryptographicHash::hash(QByteArray::number(seq) + ':' + pad.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// A JSON text {"seq", "pad", "sum"}; the pad's length varies with the number.
inline QString text(qint64 seq)
{
    const QString pad = QString(int(17 + seq % 89), QLatin1Char(char('a' + seq % 26)));
    QJsonObject object{{QStringLiteral("seq"), QString::number(seq)}, {QStringLiteral("pad"), pad},
                       {QStringLiteral("sum"), QString::fromLatin1(digest(seq, pad))}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The sequence number of a complete payload text; none for anything else.
inline std::optional<qint64> check(const QString &payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    bool ok = false;
    const qint64 seq = object.value(QStringLiteral("seq")).toString().toLongLong(&ok);
    const QString pad = object.value(QStringLiteral("pad")).toString();
    if (!ok || object.value(QStringLiteral("sum")).toString().toLatin1() != digest(seq, pad))
        return std::nullopt;
    return seq;
}

// A GeoIP database stand-in of 64 KiB: a payload line, then filler
// derived from the number, so that a file cut anywhere fails the check.
inline QByteArray database(qint64 seq)
{
    QByteArray bytes = text(seq).toUtf8() + '\n';
    const QByteArray unit = QCryptographicHash::hash(QByteArray::number(seq), QCryptographicHash::Sha256);
    while (bytes.size() < 64 * 1024)
        bytes += unit;
    return bytes;
}

inline std::optional<qint64> checkDatabase(const QByteArray &bytes)
{
    const auto seq = check(QString::fromUtf8(bytes.left(bytes.indexOf('\n'))));
    if (!seq || bytes != database(*seq))
        return std::nullopt;
    return seq;
}

// Marks the operation-log entries the harness writes.
inline const QString logMark = QStringLiteral("crash-probe ");

} // namespace CrashPayload
