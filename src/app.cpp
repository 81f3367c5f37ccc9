/*
 * Runs start-up once: build starts beforeInit as a detached coroutine and sets ready only when
 * beforeInit yields true; otherwise the placeholder stays up.
 */
#include "app.h"

#include "common/date_time_text.h"
#include "global/global_state.h"
#include "platform/platform_native_utils.h"
#include "platform/platform.h"
#include "tools/local_storage/local_storage.h"
#include "tools/log_utils.h"
#include "tools/logger/logger_manager.h"

MyAppPrepare &MyAppPrepare::instance()
{
    static MyAppPrepare app;
    return app;
}

void MyAppPrepare::build()
{
    [](MyAppPrepare *self) -> Task<void> {
        bool done = false;
        try {
            // An exception from any step is logged and treated like a false result, so ready stays
            // false.
            done = co_await self->beforeInit();
        } catch (const std::exception &e) {
            writeOperationLog(QStringLiteral("beforeInit failed: ") + QString::fromUtf8(e.what()), LogLevel::error);
        }
        if (!done)
            co_return; // the placeholder stays
        writeOperationLog(QStringLiteral("show main view"));
        self->m_ready = true;
        // Emitted only after m_ready is set, so bindings on ready read true.
        emit self->readyChanged();
    }(this).detach();
}

Task<bool> MyAppPrepare::beforeInit()
{
    writeOperationLog(QStringLiteral("初始化开始----") + DateTimeText::display());
    PlatformNativeUtils::clientChannelOnReady().detach();
    // Awaited, so the log packer and the global state start only after local storage is ready.
    co_await LocalStorage::init();
    LogUtils::instance().init().detach(); // packs the logs when they have grown to the limit
    GlobalState::instance().init();
    writeOperationLog(QStringLiteral("beforeInit end"));
    co_return true;
}
