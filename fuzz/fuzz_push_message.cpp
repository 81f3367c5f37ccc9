// What the service pushes on the push channel, frame by frame, to a
// signed-in client. Frames are separated by a zero byte; a frame whose first
// byte is odd is binary, else text. Only the first 16 frames are sent: every
// frame appends to the operation log file, and a long run would otherwise
// spend its time on thousands of one-byte frames instead of on their content.
//
// Checked beyond the sanitizers: the session ends exactly when a text frame
// carries one of the forced sign-out codes as a number of its own, and then
// the user's record is gone.

#include "fuzz_support.h"

#include "global/global_state.h"
#include "session/user_utils.h"
#include "session/websocket_utils.h"
#include "tools/dialog_utils.h"
#include "tools/navigator.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

TREVO_FUZZ_INIT()

namespace {
// The reference reading of "carries the code", written as a pattern (the
// client scans by hand): digits around it make it another number.
bool carries(const QString &text, int code)
{
    static const QRegularExpression ack(
        QStringLiteral("(?<![0-9])%1(?![0-9])").arg(WebsocketUtils::offlineAckCode));
    static const QRegularExpression offline(
        QStringLiteral("(?<![0-9])%1(?![0-9])").arg(WebsocketUtils::offlineCode));
    if (code == WebsocketUtils::offlineAckCode)
        return ack.match(text).hasMatch();
    if (code == WebsocketUtils::offlineCode)
        return offline.match(text).hasMatch();
    std::abort(); // only the two sign-out codes are asked for
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::resetSession();
    GlobalState::SessionHooks hooks;
    hooks.clearUserCache = [] { UserUtils::clearUserCache(); };
    hooks.closePushChannel = [] { WebsocketUtils::dispose(); };
    GlobalState::instance().setSessionHooks(std::move(hooks));
    GlobalState::instance().init();
    UserInfoResponseData user;
    user.token = QStringLiteral("token");
    UserUtils::userModule() = user;
    GlobalState::instance().signState = SignState::signIn();

    bool expectSignOut = false;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> frames = input.split('\0');
    if (frames.size() > 16)
        frames.resize(16);
    for (const QByteArray &frame : frames) {
        WebsocketMessage message;
        message.isText = frame.isEmpty() || (uint8_t(frame[0]) & 1) == 0;
        if (message.isText) {
            message.text = QString::fromUtf8(frame);
            expectSignOut = expectSignOut || carries(message.text, WebsocketUtils::offlineAckCode) ||
                            carries(message.text, WebsocketUtils::offlineCode);
        } else {
            message.binary = frame;
        }
        WebsocketUtils::_onReceive(message);
    }

    const bool signedOut = GlobalState::instance().signState.value() != SignState::signIn();
    if (signedOut != expectSignOut || (signedOut && UserUtils::userModule().value())) {
        std::fprintf(FuzzSupport::report(), "push frames %s the session wrongly: %s\n", signedOut ? "ended" : "kept",
                     input.toPercentEncoding().constData());
        std::abort();
    }
    DialogUtils::instance().resetForTesting();
    Navigator::instance().resetForTesting();
    return 0;
}
