/*
 * Decides whether this client needs an update from a version record and drives the update flow
 * that follows. Versions compare part by part as dot-separated decimal integers; decide turns that
 * into the forced, optional or none code, and checkNeedUpdate logs when a version cannot be
 * compared. showUpdateDialog starts the single flow guarded by a static flag, and the dialog's
 * button starts update, which on Windows passes to the download dialog hook and elsewhere opens a
 * store or download page. downloadSuccess and deleteUpdateBackup run the blocking handover calls
 * through ThreadUtils::run and write the worker's log afterwards.
 */
#include "tools/update_utils.h"

#include "tools/url_launcher.h"

#include "platform/platform.h"
#include "tools/app_utils.h"
#include "internationalization/message.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"
#include "tools/update_handover.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {
// The client's page in Apple's App Store.
const QString appStorePage = QStringLiteral("https://apps.apple.com/app/trevo");
const QString updateTitle = QStringLiteral("App Update");

UpdateUtils::Hooks &hooks()
{
    // Hooks stay empty until setHooks runs at start-up; update checks each one before calling it.
    static UpdateUtils::Hooks set;
    return set;
}

bool &flowActive()
{
    // The one-flow-at-a-time flag: set by showUpdateDialog, cleared by endFlow and
    // resetForTesting.
    static bool active = false;
    return active;
}


std::optional<qint64> parsePart(const QString &part)
{
    // Only an optional sign and ASCII digits up to the true end of the text pass, so "1a", "" and
    // " 2" give none; toLongLong then refuses values beyond the qint64 range.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?[0-9]+\z)"));
    if (!decimal.match(part).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = part.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Whether any of the parts from `from` on is above 0; none when one is not a number.
std::optional<bool> anyPositive(const QStringList &parts, qsizetype from)
{
    bool positive = false;
    // The loop does not stop at a positive part, so a later non-number still yields none.
    for (qsizetype i = from; i < parts.size(); ++i) {
        const auto value = parsePart(parts[i]);
        if (!value)
            return std::nullopt;
        positive = positive || *value > 0;
    }
    return positive;
}

bool openPage(const QUrl &url) { return UrlLauncher::openWebPage(url); }
} // namespace

void UpdateUtils::setHooks(Hooks set) { hooks() = std::move(set); }

std::optional<int> UpdateUtils::compareVersion(const QString &a, const QString &b)
{
    // Equal texts count as equal even when they are not numeric: "beta" against "beta" gives 0.
    if (a == b)
        return 0;
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Shared parts decide first, numerically: "1.10" against "1.9" compares 10 with 9 and gives 1.
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const auto x = parsePart(left[i]);
        const auto y = parsePart(right[i]);
        if (!x || !y)
            return std::nullopt;
        if (*x != *y)
            return *x > *y ? 1 : -1;
    }
    // After the shared parts, the longer side wins only with a positive extra part: "1.2.0"
    // against "1.2" gives 0, "1.2.1" against "1.2" gives 1, "1.2.x" against "1.2" gives none.
    const auto leftRest = anyPositive(left, common);
    const auto rightRest = anyPositive(right, common);
    if (!leftRest || !rightRest)
        return std::nullopt;
    if (*leftRest)
        return 1;
    if (*rightRest)
        return -1;
    return 0;
}

std::optional<QString> UpdateUtils::decide(const QString &own, const CheckVersionResponseData &record, bool isJudgeIgnore)
{
    const QString versionName = recordField(record.versionName);
    // The ignore check comes before the minimum, so an ignored version name yields none even when
    // own is below the minimum.
    if (isJudgeIgnore && isIgnoreUpdate(versionName))
        return UpdateCode::none;
    // A missing or empty minimum counts as "0", which a version of non-negative parts never falls
    // below.
    const QString minimum = recordField(record.minVersionCode).isEmpty() ? QStringLiteral("0")
                                                                                : *record.minVersionCode;
    // Example: own "2.0" and minimum "2.1" give -1, so forced; own "2.1", minimum "2.1" and newest
    // "2.3" give optional; own at or above the newest gives none.
    const auto belowMinimum = compareVersion(own, minimum);
    if (!belowMinimum)
        return std::nullopt;
    if (*belowMinimum == -1)
        return UpdateCode::forced;
    const auto belowNewest = compareVersion(own, versionName);
    if (!belowNewest)
        return std::nullopt;
    return *belowNewest == -1 ? UpdateCode::optional : UpdateCode::none;
}

std::optional<QString> UpdateUtils::checkNeedUpdate(const CheckVersionResponseData &record, bool isJudgeIgnore)
{
    const auto code = decide(DeviceUtils::versionName(), record, isJudgeIgnore);
    // Missing fields print as empty text, so the log line shows which version could not be
    // compared.
    if (!code)
        writeOperationLog(QStringLiteral("checkNeedUpdate: a version cannot be compared: ") + DeviceUtils::versionName() +
                          QStringLiteral(" / ") + recordField(record.versionName) + QStringLiteral(" / ") +
                          recordField(record.minVersionCode));
    return code;
}

bool UpdateUtils::isIgnoreUpdate(const QString &versionName)
{
    // hasKey is checked first, so an unset key never matches, not even an empty version name.
    return LocalStorage::hasKey(StorageKey::ignoreUpdate) && LocalStorage::getString(StorageKey::ignoreUpdate) == versionName;
}

void UpdateUtils::saveIgnoreVersionName(const QString &versionName)
{
    LocalStorage::setString(StorageKey::ignoreUpdate, versionName);
}

bool UpdateUtils::isFlowActive() { return flowActive(); }

void UpdateUtils::endFlow() { flowActive() = false; }

void UpdateUtils::showUpdateDialog(const CheckVersionResponseData &record, const QString &code,
                                   std::function<void()> clickCancel)
{
    // A second dialog while a flow runs is dropped and logged; the flag stays set until endFlow.
    if (flowActive()) {
        writeOperationLog(QStringLiteral("showUpdateDialog skipped: an update is already under way"));
        return;
    }
    flowActive() = true;
    const QString notes = recordField(record.modifyContent);
    // The forced dialog has no decline path, so the flow stays active until update or the download
    // dialog ends it; the record is captured by value for the button's callback.
    if (code == UpdateCode::forced) {
        DialogUtils::showInfoDialog(notes, updateTitle, QString(), false, [record] { update(record, true).detach(); });
        return;
    }
    DialogUtils::showConfirmDialog(
        [cancel = std::move(clickCancel)] {
            endFlow();
            if (cancel)
                cancel();
        },
        [record] { update(record, false).detach(); }, updateTitle, notes, std::nullopt, false);
}

Task<void> UpdateUtils::update(CheckVersionResponseData record, bool forced)
{
    // The dialog's button has closed it already.
    if (const auto stop = hooks().stopConnection)
        co_await stop();

    // On Windows the flow stays active while the download dialog runs; without the hook it simply
    // ends here.
    if (Platform::isWindows()) {
        if (const auto open = hooks().openDownloadDialog) {
            open(record, forced);
            co_return; // the download dialog ends the flow
        }
        endFlow();
        co_return;
    }

    // Other platforms end the flow before opening a page, so a later check can show a dialog again
    // even if no page opens.
    endFlow();
    QString page;
    if (Platform::isIOS())
        page = appStorePage;
    else if (Platform::isAndroid() || Platform::isMacOS())
        page = recordField(record.downloadURL);
    else
        co_return; // nothing to open here
    const QUrl url(page);
    // openPage refuses anything that is not http(s). A forced update closes the client only after
    // a page opened; a failure shows a dialog and leaves the client running.
    if (openPage(url)) {
        writeOperationLog(QStringLiteral("canLaunchUrl"));
        if (forced)
            AppUtils::closeApp();
        co_return;
    }
    writeOperationLog(QStringLiteral("cannotLaunchUrl"));
    DialogUtils::showInfoDialog(QStringLiteral("Can't to '") + url.path() + QStringLiteral("'"));
}

QString UpdateUtils::progressText(qint64 received, qint64 total)
{
    if (total <= 0)
        return {};
    // The ratio is capped at 1 and rounded to two decimals, and 'g' with 3 significant digits
    // drops trailing zeros: 512 of 1024 gives "0.5", 1 of 3 gives "0.33", 2000 of 1000 gives "1".
    const double ratio = std::min(1.0, double(received) / double(total));
    const double rounded = std::round(ratio * 100.0) / 100.0;
    return QString::number(rounded, 'g', 3);
}

void UpdateUtils::downloadError(const QString &text, bool forced)
{
    // The toast is shown in either case, even when a forced update then closes the client.
    ToastUtils::show(text);
    if (forced)
        AppUtils::closeApp();
}

Task<void> UpdateUtils::downloadSuccess(bool forced, std::function<void()> closeDownloadDialog)
{
    // Paths are resolved before the work starts and captured by value, so the worker has its own
    // copy.
    const UpdatePaths paths = UpdatePaths::current();
    auto work = [paths] {
        WorkerLog log;
        const UpdateHandover::Outcome outcome = UpdateHandover::startUpdater(paths, log);
        return std::make_pair(outcome, log);
    };
    // The outcome and the worker's log come back together, and the log is written only after the
    // work has finished.
    const auto [outcome, log] = co_await ThreadUtils::run(std::move(work));
    writeOperationLog(log);
    switch (outcome) {
    case UpdateHandover::Outcome::started:
        AppUtils::closeApp();
        break;
    case UpdateHandover::Outcome::updaterMissing:
        // The client goes on, also for a forced update: there is nothing to hand over to.
        DialogUtils::showInfoDialog(Messages::tr(QStringLiteral("updaterDoesNotExist")), Messages::tr(QStringLiteral("warn")),
                                    QString(), true, closeDownloadDialog);
        break;
    case UpdateHandover::Outcome::failed:
        // closeDownloadDialog may be empty; the dialog closes before the toast, and a forced
        // update then ends the client.
        if (closeDownloadDialog)
            closeDownloadDialog();
        downloadError(QStringLiteral("Update error"), forced);
        break;
    }
}

Task<void> UpdateUtils::deleteUpdateBackup()
{
    const UpdatePaths paths = UpdatePaths::current();
    auto work = [paths] {
        WorkerLog log;
        UpdateHandover::deleteUpdateBackup(paths, log);
        return log;
    };
    const WorkerLog log = co_await ThreadUtils::run(std::move(work));
    // The log is written after the worker returns, even when no backup existed and it holds no
    // lines.
    writeOperationLog(log);
}

void UpdateUtils::setUrlLauncherForTesting(std::function<bool(const QUrl &)> launcher)
{
    UrlLauncher::setLauncherForTesting(std::move(launcher));
}

void UpdateUtils::resetForTesting()
{
    // Also clears the URL launcher and the install-directory override; the hooks are left as they
    // were set.
    flowActive() = false;
    UrlLauncher::setLauncherForTesting({});
    UpdatePaths::setInstallDirectoryForTesting({});
}
