#pragma once
#include "network/request/endpoint.h"

// Feedback reports and the upload of the packed logs; both send the session token.
class ReportApi : public Endpoint<ReportApi> {
public:
    // Builds the feedback package `logName`, uploads it with its name, the
    // device identifier and its MD5 digest, and deletes it whatever the answer.
    Task<NetResponse> reportLogs(QString logName);
    Task<NetResponse> feedback(QString reportEmail, QString problem, QString logTag);

private:
    friend class Endpoint<ReportApi>;
    ReportApi() : Endpoint(QStringLiteral("/report")) {}
};
