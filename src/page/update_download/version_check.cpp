/*
 * Fetches the published version records and decides whether to show the update dialog.
 * queryVersion turns the response into a Query that is marked failed when the request fails or the
 * answer cannot be read; otherwise it holds the first record, if there is one. homeCheck stays
 * silent unless an update applies, and lets the user decline that version. manualCheck requires a
 * signed-in user and says when the client is already current.
 */
#include "page/update_download/version_check.h"

#include "app_config.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "network/request/client_api.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"
#include "tools/update_utils.h"

Task<VersionCheck::Query> VersionCheck::queryVersion()
{
    const NetResponse response = co_await ClientApi::instance().getAppVersion();
    if (!response.isSuccess()) {
        ToastUtils::show(response.msg.value_or(QString()));
        // Marked as failed so that manualCheck says nothing more after this toast.
        co_return Query{true, std::nullopt};
    }
    try {
        const auto answer = CheckVersionResponseEntity::fromJson(response.data.value_or(Json()));
        // An absent or empty list is not a failure; manualCheck then reports the client as
        // current.
        if (!answer.data.isSet() || answer.data->isEmpty())
            co_return Query{false, std::nullopt};
        co_return Query{false, answer.data->first()};
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("version answer unreadable: ") + QString::fromUtf8(e.what()));
        co_return Query{true, std::nullopt};
    }
}

Task<void> VersionCheck::homeCheck()
{
    // Only product builds check.
    if (AppConfig::isNotProduct())
        co_return;
    const Query query = co_await queryVersion();
    if (query.record)
        getVersionInfoSuccess(*query.record);
}

void VersionCheck::getVersionInfoSuccess(const CheckVersionResponseData &record)
{
    writeOperationLog(QStringLiteral("getVersionInfoSuccess"));
    const auto code = UpdateUtils::checkNeedUpdate(record, true);
    // Both an absent code and UpdateCode::none end here without a message.
    if (!code || *code == UpdateCode::none)
        return;
    writeOperationLog(QStringLiteral("showUpdateDialog"));
    const QString versionName = recordField(record.versionName);
    // The callback saves this version name through saveIgnoreVersionName; the manual path passes
    // no such callback.
    UpdateUtils::showUpdateDialog(record, *code, [versionName] { UpdateUtils::saveIgnoreVersionName(versionName); });
}

Task<void> VersionCheck::manualCheck(std::function<void()> openSignIn)
{
    if (!GlobalState::instance().isSignIn()) {
        if (openSignIn)
            openSignIn();
        co_return;
    }
    if (AppConfig::isNotProduct())
        co_return; // the store pages of the non-product variants are the about screen's own
    const Query query = co_await queryVersion();
    if (query.failed)
        co_return;
    if (!query.record) {
        ToastUtils::show(Messages::tr(QStringLiteral("latestVersion")));
        co_return;
    }
    manualCheckSuccess(*query.record);
}

void VersionCheck::manualCheckSuccess(const CheckVersionResponseData &record)
{
    const auto code = UpdateUtils::checkNeedUpdate(record, false);
    if (!code)
        return;
    if (*code == UpdateCode::none) {
        ToastUtils::show(Messages::tr(QStringLiteral("latestVersion")));
        return;
    }
    UpdateUtils::showUpdateDialog(record, *code);
}
