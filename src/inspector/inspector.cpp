/*
 * Starts the loopback inspector server on a window. Any earlier server is deleted first; then, if
 * the configuration directory is ready, a new InspectorServer is made and listens on the port
 * given by TREVO_INSPECTOR_PORT.
 */
#include "inspector/inspector.h"

#include "config/path_constant.h"
#include "inspector/inspector_server.h"
#include "inspector/inspector_stand_in.h"
#include "tools/logger/logger_manager.h"

#include <QPointer>
#include <QQuickWindow>

namespace {
QPointer<InspectorServer> g_server;

quint16 requestedPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable("TREVO_INSPECTOR_PORT").toUInt(&ok);
    // An unparsable or out-of-range value, such as "70000", gives 0.
    return ok && port <= 65535 ? quint16(port) : 0; // 0: a free port is drawn
}
} // namespace

void Inspector::startIfEnabled(QQuickWindow *window)
{
    if (!window)
        return;
    delete g_server; // one inspector per process: the newest window wins
    if (!PathConstant::configDirReady()) {
        writeOperationLog(QStringLiteral("inspector not started: no configuration directory"), LogLevel::warning);
        return;
    }
    Inspector::pointAtStandInFromEnvironment();
    // The server is parented to the window, so it goes when the window goes; g_server is a
    // QPointer and then reads null.
    auto *server = new InspectorServer(window, PathConstant::configDirPath(), window);
    if (!server->listen(requestedPort())) {
        writeOperationLog(QStringLiteral("inspector not started: ") + server->errorString(), LogLevel::warning);
        delete server;
        return;
    }
    g_server = server;
    writeOperationLog(QStringLiteral("inspector listening on 127.0.0.1:%1").arg(server->port()));
}
