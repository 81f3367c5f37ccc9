#pragma once
// What the sandbox keeps for tests to read back: every request it served,
// the uploaded log archives and the feedback reports.

#include "sandbox_http.h"

#include <QList>

// A served request, exactly as the route handlers saw it.
using SandboxRecordedRequest = SandboxRequest;
SandboxJson recordedRequestJson(const SandboxRecordedRequest &request);

struct SandboxUpload {
    QString userUuid;
    QString logName;    // "norvale-log-name"
    QString deviceCode; // "norvale-devicecode"
    QString md5;        // "norvale-log-md5", as sent
    QString fileName;   // file name of the "file" part
    QByteArray content;
    SandboxHeaders headers; // all request headers

    SandboxJson toJson() const;
};

struct SandboxFeedback {
    QString userUuid;
    QString problem;
    QString reportEmail;
    QString logTag;

    SandboxJson toJson() const;
};

struct SandboxRecords {
    static constexpr qsizetype maxRequests = 2000;
    QList<SandboxRecordedRequest> requests; // the latest `maxRequests`
    QList<SandboxUpload> uploads;
    QList<SandboxFeedback> feedback;
};
