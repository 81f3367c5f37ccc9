#pragma once
// Version decisions and the update flow: the update dialogs, the ignored
// version, and carrying out an update per platform. The connection and the
// download dialog sit in layers above this one; the start-up wires them in
// (Hooks).
//
// One update flow at a time: from the update dialog to the end of its
// download (or the decline), a second check shows nothing, so two checks
// never stack dialogs or write the same file.

#include "common/task.h"
#include "module/check_version_response_entity.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// A field of a version record, or `fallback` when the record lacks it.
template <typename T>
T recordField(const Required<T> &field, T fallback = T())
{
    return field.isSet() ? field.value() : fallback;
}

namespace UpdateCode {
inline const QString forced = QStringLiteral("001");
inline const QString optional = QStringLiteral("002");
inline const QString none = QStringLiteral("003");
} // namespace UpdateCode

class UpdateUtils {
public:
    struct Hooks {
        // Stops the connection unless it is unConnected (with the loading overlay).
        std::function<Task<void>()> stopConnection;
        // Windows: opens the download dialog, which downloads, checks and hands over.
        std::function<void(CheckVersionResponseData record, bool forced)> openDownloadDialog;
    };
    static void setHooks(Hooks hooks);

    // -1, 0 or 1 by version order; none when a part is not a decimal integer.
    static std::optional<int> compareVersion(const QString &a, const QString &b);
    // The decision code for `record` against the version `own`; none when a
    // version cannot be compared.
    static std::optional<QString> decide(const QString &own, const CheckVersionResponseData &record, bool isJudgeIgnore);
    // The same against this client's version.
    static std::optional<QString> checkNeedUpdate(const CheckVersionResponseData &record, bool isJudgeIgnore = false);
    static bool isIgnoreUpdate(const QString &versionName);
    static void saveIgnoreVersionName(const QString &versionName);

    // The forced ("001") or optional dialog; nothing while a flow runs.
    static void showUpdateDialog(const CheckVersionResponseData &record, const QString &code,
                                 std::function<void()> clickCancel = {});
    static bool isFlowActive();
    // The flow ends (the dialog declined, the download dialog gone).
    static void endFlow();
    static Task<void> update(CheckVersionResponseData record, bool forced);

    // The download's progress as the dialog takes it: received / total
    // rounded to two decimals, without trailing zeros ("0.5", "1"); "" when
    // the total is unknown.
    static QString progressText(qint64 received, qint64 total);
    // W3: the toast, then the client ends for a forced update.
    static void downloadError(const QString &text, bool forced);
    // W5: hands the archive to the updater. `closeDownloadDialog` closes the
    // dialog whenever the client goes on running.
    static Task<void> downloadSuccess(bool forced, std::function<void()> closeDownloadDialog);
    // At start-up on Windows: the updater copy of the previous update goes.
    static Task<void> deleteUpdateBackup();

    // Opening pages outside the client (tests install a recorder).
    static void setUrlLauncherForTesting(std::function<bool(const QUrl &)> launcher);
    static void resetForTesting();
};
