// The browser sign-in callback server: whatever a local program sends to its
// loopback port. The input is written to the port in two parts (byte 0 says
// where to split); "{PORT}" in it stands for the port the server listens on,
// so a seed can carry a Host header the server takes.
//
// Checked beyond the sanitizers: a complete request head is always answered
// and the connection closed, and an attempt completes only with a callback
// URL on its own port and path.

#include "fuzz_support.h"

#include "session/login_callback_server.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

TREVO_FUZZ_INIT()

namespace {
int g_port = 0;

[[noreturn]] void fail(const char *what, const QByteArray &request)
{
    std::fprintf(FuzzSupport::report(), "%s\nrequest: %s\n", what, request.toPercentEncoding(" :/\r\n?=&").constData());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    LoginCallbackServer &server = LoginCallbackServer::instance();
    WebAuthentication::openBrowser() = [](const QUrl &) { return true; };
    LoginCallbackServer::bringToFront() = [] {};
    if (g_port == 0)
        g_port = server.listenOnDrawnPort();
    const QString callback = QStringLiteral("http://localhost:%1").arg(g_port);
    Task<QString> attempt = server.authenticate(QStringLiteral("http://127.0.0.1:9/signin"), callback);
    if (attempt.isReady()) {
        // The port was taken by another program meanwhile: draw a new one next time.
        g_port = 0;
        return 0;
    }

    QByteArray request(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    request.replace("{PORT}", QByteArray::number(g_port));
    const qsizetype split = request.isEmpty() ? 0 : data[0] % (request.size() + 1);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(g_port));
    if (!socket.waitForConnected(5000))
        fail("the callback port accepts no connection", request);
    socket.write(request.left(split));
    socket.flush();
    FuzzSupport::spinUntil([&] { return socket.bytesToWrite() == 0; }, 2000);
    QCoreApplication::processEvents();
    socket.write(request.mid(split));
    socket.flush();

    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    const bool headComplete = headEnd >= 0 || request.size() > LoginCallbackServer::maxRequestHeadBytes;
    QByteArray reply;
    if (headComplete) {
        const bool closed = FuzzSupport::spinUntil(
            [&] {
                reply += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000);
        reply += socket.readAll();
        if (!closed)
            fail("a complete request head got no answer", request);
        if (!reply.startsWith("HTTP/1.1 200 ") && !reply.startsWith("HTTP/1.1 404 "))
            fail("the answer is not a 200 or 404", request);
    } else {
        FuzzSupport::spinUntil([&] { return socket.bytesToWrite() == 0; }, 2000);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::optional<QString> url;
    if (attempt.isReady()) {
        try {
            url = attempt.result();
        } catch (const std::exception &) {
        }
    }
    if (url && !url->startsWith(callback + QStringLiteral("/auth/callback")))
        fail("an attempt completed with a URL that is not its callback", request);
    if (url && !reply.startsWith("HTTP/1.1 200 "))
        fail("a taken callback was not answered 200", request);
    if (!url && reply.startsWith("HTTP/1.1 200 "))
        fail("a 200 answer without a taken callback", request);
    socket.abort();
    server.close(); // ends a waiting attempt and its timer; the next input listens again
    FuzzSupport::spinUntil([&] { return attempt.isReady(); }, 2000);
    QCoreApplication::processEvents();
    return 0;
}
