#pragma once
// Everything the sandbox holds, in memory only. Route handlers receive it.

#include "sandbox_content.h"
#include "sandbox_faults.h"
#include "sandbox_geoip.h"
#include "sandbox_mailbox.h"
#include "sandbox_records.h"
#include "sandbox_sessions.h"
#include "sandbox_store.h"
#include "sandbox_updates.h"

#include <functional>

struct SandboxState {
    SandboxStore store;
    SandboxSessions sessions;
    SandboxContent content;
    SandboxFaults faults;
    SandboxRecords records;
    SandboxGeoip geoip;
    SandboxUpdates updates;
    SandboxMailbox mailbox;
    QString origin; // "http://127.0.0.1:<port>"

    // Told when a device leaves an account (removal from another device), so
    // that a push channel can sign that device out.
    std::function<void(const QString &userUuid, const QString &deviceCode)> onDeviceRemoved;

    // `path` ("/download/...") on this sandbox; absolute addresses stay as they are.
    QString absoluteUrl(const QString &path) const { return path.startsWith(QLatin1Char('/')) ? origin + path : path; }
};
