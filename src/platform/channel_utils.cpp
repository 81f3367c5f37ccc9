#include "platform/channel_utils.h"

namespace {
ChannelUtils::NativeSide &nativeSide()
{
    static ChannelUtils::NativeSide side;
    return side;
}
} // namespace

Task<QVariant> ChannelUtils::invokeMethod(const QString &method, const QVariant &arguments)
{
    if (!nativeSide())
        throw ChannelNotImplemented(method);
    co_return co_await nativeSide()(method, arguments);
}

void ChannelUtils::setNativeSide(NativeSide side) { nativeSide() = std::move(side); }
bool ChannelUtils::hasNativeSide() { return bool(nativeSide()); }
