/*
 * Writes a ZIP archive with libzip, or by hand when there are no entries. write calls
 * writeEntries, which opens the path with create-and-truncate and passes each entry to addEntry.
 * addEntry copies bytes into a buffer the archive frees, or names a file that is read only at
 * close, then sets deflate on the entry. Any failure discards the archive and returns a message.
 * write then limits the file to owner read and write, and removes it whenever a message came back.
 */
#include "tools/zip_writer.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace {
QString errorText(zip_t *archive) { return QString::fromUtf8(zip_strerror(archive)); }

// libzip leaves no file behind for an archive without entries; the empty
// archive is the end-of-central-directory record alone.
QString writeEmptyArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    // 22 bytes is the record's fixed length with no comment; after the four signature bytes every
    // count, size and offset stays zero.
    QByteArray record(22, '\0');
    record[0] = 'P';
    record[1] = 'K';
    record[2] = 5;
    record[3] = 6;
    if (file.write(record) != record.size())
        return file.errorString();
    return {};
}

QString addEntry(zip_t *archive, const ZipEntry &entry)
{
    zip_source_t *source = nullptr;
    if (const QByteArray *bytes = std::get_if<QByteArray>(&entry.source)) {
        // The archive keeps the source until it is closed: hand it a copy it frees itself.
        void *copy = bytes->isEmpty() ? nullptr : std::malloc(size_t(bytes->size()));
        if (copy)
            std::memcpy(copy, bytes->constData(), size_t(bytes->size()));
        // The last argument tells libzip whether to free the buffer when it is done with it.
        source = zip_source_buffer(archive, copy, zip_uint64_t(copy ? bytes->size() : 0), copy ? 1 : 0);
        // A source that was never created never took the copy, so it is freed here.
        if (!source)
            std::free(copy);
    } else {
        const QByteArray file = QFile::encodeName(std::get<QString>(entry.source));
        // Start 0 and length -1 take the whole file; nothing is read until zip_close.
        source = zip_source_file(archive, file.constData(), 0, -1);
    }
    if (!source)
        return errorText(archive);
    const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // A source that zip_file_add rejected still belongs to the caller; after a successful add
        // the archive owns it.
        zip_source_free(source);
        return errorText(archive);
    }
    // Level 0 asks libzip for its default deflate level.
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        return errorText(archive);
    return {};
}

QString writeEntries(const QString &path, const std::vector<ZipEntry> &entries)
{
    if (entries.empty())
        return writeEmptyArchive(path);
    int error = 0;
    // ZIP_TRUNCATE makes any existing file at the path be replaced rather than added to.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t details;
        // The open failed before an archive existed, so its error code is turned into text through
        // a temporary zip_error_t.
        zip_error_init_with_code(&details, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
        return text;
    }
    for (const ZipEntry &entry : entries) {
        const QString problem = addEntry(archive, entry);
        if (!problem.isEmpty()) {
            zip_discard(archive);
            // The entry's name is prefixed to the message, e.g. "photo.png: " followed by libzip's
            // reason.
            return entry.name + QStringLiteral(": ") + problem;
        }
    }
    // The sources are read here; a file that vanished or shrank fails the close.
    if (zip_close(archive) != 0) {
        const QString text = errorText(archive);
        // A failed close leaves the archive open, so it is discarded to free it.
        zip_discard(archive);
        return text;
    }
    return {};
}
} // namespace

namespace ZipWriter {
QString write(const QString &path, const std::vector<ZipEntry> &entries)
{
    QString problem = writeEntries(path, entries);
    // Permissions are set only after a successful write; a failure here still counts as failing
    // the whole write.
    if (problem.isEmpty() && !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        problem = QStringLiteral("cannot restrict %1 to its owner").arg(path);
    // Any failure, including the permission step, removes the partly written or unrestricted file.
    if (!problem.isEmpty())
        QFile::remove(path);
    return problem;
}
} // namespace ZipWriter
