#pragma once
#include "generated/json/base/json_field.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <variant>

// One file of a multipart form upload.
struct FormFile {
    QString field;
    QString fileName;
    QByteArray bytes;
    QString contentType = QStringLiteral("application/octet-stream");
};

// A request body: none, JSON, plain text, or a multipart form with one file.
using RequestBody = std::variant<std::monostate, Json, QString, FormFile>;

struct RequestOptions {
    // Request headers in the order they are sent.
    QList<QPair<QString, QString>> headers;
    // Content type for bodies other than the default JSON one.
    QString contentType;

    void setHeader(const QString &name, const QString &value);
    static RequestOptions withToken(const QString &token);
};
