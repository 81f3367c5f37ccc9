#include "platform/channel_utils.h"

#include "tools/logger/logger_manager.h"

#include <QVariantMap>

namespace {
ChannelUtils::NativeSide &nativeSide()
{
    static ChannelUtils::NativeSide side;
    return side;
}
} // namespace

Task<QVariant> ChannelUtils::invokeMethod(QString method, QVariant arguments)
{
    if (!nativeSide())
        throw ChannelNotImplemented(method);
    co_return co_await nativeSide()(method, arguments);
}

void ChannelUtils::setNativeSide(NativeSide side) { nativeSide() = std::move(side); }
bool ChannelUtils::hasNativeSide() { return bool(nativeSide()); }

namespace {
bool g_handlerInstalled = false;
}

void ChannelUtils::init() { g_handlerInstalled = true; }

bool ChannelUtils::handleNativeCall(const QString &method, const QVariant &arguments)
{
    if (!g_handlerInstalled)
        return false;
    if (method == QLatin1String("nativeLog")) {
        const QVariantMap map = arguments.toMap();
        const auto isText = [&](const char *key) {
            return map.contains(key) && map.value(key).typeId() == QMetaType::QString;
        };
        const QVariant line = map.value("line");
        const bool lineIsInteger = line.typeId() == QMetaType::Int || line.typeId() == QMetaType::LongLong;
        if (!isText("level") || !isText("file") || !isText("function") || !isText("message") || !lineIsInteger)
            return false;
        LoggerManager::instance().writeOperationLogNative(map.value("message").toString(), map.value("file").toString(),
                                                          map.value("function").toString(),
                                                          map.value("level").toString(), line.toLongLong());
        return true;
    }
    return false;
}
