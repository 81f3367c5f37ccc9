#include "page/main/app_exit.h"

#include "connection/core_control.h"
#include "global/global_state.h"
#include "tools/app_utils.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"

Task<void> AppExit::exitSequence()
{
    writeOperationLog(QStringLiteral("click exit"));
    // Not only when connected: a core starting or reloading must end too.
    if (!GlobalState::instance().isUnConnected()) {
        DialogUtils::showLoading();
        // Whatever the stop reports, the client ends.
        co_await CoreControl::instance().closeConnect();
        DialogUtils::dismissDialog();
    }
    AppUtils::closeApp();
}
