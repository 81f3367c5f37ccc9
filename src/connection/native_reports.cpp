/*
 * Applies connection and sign-in reports from native code to GlobalState, logging each status
 * received.
 */
#include "connection/native_reports.h"

#include "global/global_state.h"
#include "tools/logger/logger_manager.h"

bool NativeReports::updateVPNStatus(const QVariant &status)
{
    const int type = status.typeId();
    // Only Int and LongLong variants are read; a QString such as "2" is refused even though it
    // would convert.
    if (type != QMetaType::Int && type != QMetaType::LongLong)
        return false;
    const qint64 value = status.toLongLong();
    writeOperationLog(QStringLiteral("收到连接状态更新的信息：") + QString::number(value));
    GlobalState &state = GlobalState::instance();
    // A 2 sets connected whatever the state was. A 0 is ignored while unconnected or reloading, so
    // a reload's own stop does not drop it to unconnected. Any other value, such as 1, is only
    // logged.
    if (value == 2)
        state.connectState = ConnectState::connected();
    else if (value == 0 && !state.isUnConnected() && !state.isReloadConnect())
        state.connectState = ConnectState::unConnected();
    return true;
}

bool NativeReports::websocketOffline(const QVariant &)
{
    GlobalState::instance().signState = SignState::offLine();
    return true;
}
