#pragma once
// A small reader of "multipart/form-data" bodies.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct SandboxFormPart {
    QString name;     // from Content-Disposition
    QString fileName; // from Content-Disposition; empty for plain fields
    QByteArray contentType;
    QByteArray content;
};

// The parts of `body` sent with `contentTypeHeader`; nullopt when the header
// names no boundary or the body is not a well-formed multipart body.
std::optional<QList<SandboxFormPart>> parseMultipart(const QByteArray &contentTypeHeader, const QByteArray &body);
