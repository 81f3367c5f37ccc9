/*
 * Splits a multipart/form-data body into parts by scanning for the boundary named in the
 * Content-Type header. parsePart receives each part's raw bytes, cuts its header block at the
 * first blank line, and reads the field name, file name and content type from it. The rest of the
 * part is kept byte for byte as content. Any framing error makes the whole parse return nullopt
 * instead of the parts read so far.
 */
#include "sandbox_multipart.h"

namespace {
// Matching is case-insensitive only for a lower-case `name`. Surrounding quotes are stripped, so
// 'name="file"' gives file, and a missing parameter gives an empty array. Pieces without '=', such
// as the media type itself, are skipped.
QByteArray parameter(const QByteArray &headerValue, const QByteArray &name)
{
    for (const QByteArray &piece : headerValue.split(';')) {
        const QByteArray item = piece.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0 || item.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

std::optional<SandboxFormPart> parsePart(const QByteArray &raw)
{
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    SandboxFormPart part;
    // Splitting on '\n' and trimming each line drops the trailing '\r' of CRLF header lines.
    for (const QByteArray &line : raw.left(headerEnd).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = trimmed.left(colon).trimmed().toLower();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            part.name = QString::fromUtf8(parameter(value, "name"));
            part.fileName = QString::fromUtf8(parameter(value, "filename"));
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    // Content starts after the four bytes of the blank line. Its final CRLF belongs to the next
    // delimiter and is not included.
    part.content = raw.mid(headerEnd + 4);
    return part;
}
} // namespace

std::optional<QList<SandboxFormPart>> parseMultipart(const QByteArray &contentTypeHeader, const QByteArray &body)
{
    if (!contentTypeHeader.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = parameter(contentTypeHeader, "boundary");
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;

    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    QList<SandboxFormPart> parts;
    while (true) {
        pos += delimiter.size();
        // After a delimiter, "--" marks the closing one. Anything other than "--" or CRLF is
        // malformed.
        if (body.mid(pos, 2) == "--")
            return parts; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        // A part's content ends right before CRLF + the next delimiter.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            return std::nullopt;
        auto part = parsePart(body.mid(pos, next - pos));
        if (!part)
            return std::nullopt;
        parts.append(*part);
        // pos is moved to the start of the next delimiter, so the first step of the loop skips
        // past it.
        pos = next + 2;
    }
}
