// What the service pushes on the push channel, frame by frame, to a
// signed-in client. Frames are separated by a zero byte; a frame whose first
// byte is odd is binary, else text.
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

#include <cstdint>
#include <cstdio>
#include <cstdlib>

TREVO_FUZZ_INIT()

namespace {
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The reference reading of "carries the code": digits around it make it another number.
bool carries(const QString &text, int code)
{
    const QString digits = QString::number(code);
    for (qsizetype at = text.indexOf(digits); at >= 0; at = text.indexOf(digits, at + 1)) {
        const qsizetype end = at + digits.size();
        const bool before = at > 0 && isAsciiDigit(text.at(at - 1));
        const bool after = end < text.size() && isAsciiDigit(text.at(end));
        if (!before && !after)
            return true;
    }
    return false;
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
    for (const QByteArray &frame : input.split('\0')) {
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
        std::fprintf(stderr, "push frames %s the session wrongly: %s\n", signedOut ? "ended" : "kept",
                     input.toPercentEncoding().constData());
        std::abort();
    }
    DialogUtils::instance().resetForTesting();
    Navigator::instance().resetForTesting();
    return 0;
}
