/*
 * Keeps the channel's process-wide state in function-local statics: one installable native side
 * for outgoing calls and a map of handlers for incoming ones. Outgoing calls throw
 * ChannelNotImplemented while no native side is set. Incoming calls are rejected until init has
 * run.
 */
#include "platform/channel_utils.h"

#include <map>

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

std::map<QString, ChannelUtils::CallHandler> &callHandlers()
{
    static std::map<QString, ChannelUtils::CallHandler> handlers;
    return handlers;
}
} // namespace

void ChannelUtils::init() { g_handlerInstalled = true; }

void ChannelUtils::setCallHandler(const QString &method, CallHandler handler)
{
    // Registering a method again replaces its handler.
    callHandlers()[method] = std::move(handler);
}

bool ChannelUtils::handleNativeCall(const QString &method, const QVariant &arguments)
{
    if (!g_handlerInstalled)
        return false;
    const auto it = callHandlers().find(method);
    // An unknown method or an empty handler counts as a rejected call.
    return it != callHandlers().end() && it->second && it->second(arguments);
}
