// trevo-sandbox: runs the local service stand-in until killed.

#include "sandbox_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trevo-sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the Trevo service for development and tests. It listens on 127.0.0.1 "
                       "only and keeps all data in memory."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0 picks a free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    // process() prints help and exits for --help, and it also exits with an error on unknown
    // options.
    parser.process(app);

    bool ok = false;
    // toUInt reports non-numeric or negative text through ok, and values above 65535 cannot be a
    // port. Both cases exit with status 2, which keeps them apart from the listen failure's status
    // 1.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "trevo-sandbox: invalid port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    SandboxServer server;
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "trevo-sandbox: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("trevo-sandbox listening on %s\n", qPrintable(server.origin()));
    std::printf("trevo-sandbox exit relay on 127.0.0.1:%u\n", unsigned(server.relay().port()));
    // Flushing lets a parent process reading a pipe see both lines at once, since stdout is
    // block-buffered when it is not a terminal.
    std::fflush(stdout);
    return app.exec();
}
