// trevo-core-standin: a development stand-in of the proxy core. It reads the
// configuration the client wrote, serves the mixed port as an HTTP proxy
// that routes by the configuration's rules (journal: core-routes.jsonl),
// records how it was started and stops on Ctrl+C (SIGINT/SIGTERM), so the
// client's start, watch and stop of its core can be exercised without the
// real one.
//
//   trevo-core-standin [-d FOLDER]            run as the core (FOLDER: config.yaml,
//                                            else <USERPROFILE>/.config/trevo)
//   trevo-core-standin --decipher KEY TEXT   print a configuration password in clear

#include "adapter_table.h"
#include "http_proxy.h"
#include "net_socket.h"
#include "routing.h"
#include "standin_platform.h"
#include "standin_record.h"
#include "standin_settings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// Exit codes the client tells apart.
constexpr int exitStopped = 0;  // stopped on request
constexpr int exitNoStart = 2;  // nothing to serve: no configuration, no port, port taken
constexpr int exitDied = 3;     // ended on its own (control file "dieAfterMs")

[[noreturn]] void finish(int code)
{
    std::fflush(nullptr);
    // Connection threads may sit in blocking calls; end them with the process.
    std::_Exit(code);
}

int decipherCommand(const char *key, const char *text)
{
    const auto plain = standin::decipherPassword(key, text);
    if (!plain) {
        std::fprintf(stderr, "trevo-core-standin: the text does not decipher with this key\n");
        return 1;
    }
    std::fwrite(plain->data(), 1, plain->size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace standin;
    if (argc == 4 && std::string_view(argv[1]) == "--decipher")
        return decipherCommand(argv[2], argv[3]);

    platform::prepareStopHandling();
    StartRecord record;
    record.pid = platform::processId();
    record.arguments = platform::arguments(argc, argv);
    record.commandLine = platform::commandLine(argc, argv);
    record.environment = readEnvironment();
    // The Linux client names the folder ("-d <folder>"); the Windows core finds it under its profile.
    const auto named = folderArgument(record.arguments);
    if (!named && (!record.environment.userProfile || record.environment.userProfile->empty())) {
        std::fprintf(stderr, "trevo-core-standin: neither -d <folder> nor USERPROFILE, no configuration to read\n");
        return exitNoStart;
    }

    const auto folder = named ? *named : configFolder(*record.environment.userProfile);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const auto recordFile = folder / "core-record.json";
    record.config = readConfig(folder / "config.yaml", record.environment);
    const Control control = readControl(folder / "core-control.json");
    platform::installStopHandlers(control.ignoreCtrlC);

    if (!record.config.mixedPort) {
        writeRecord(recordFile, record);
        std::fprintf(stderr, "trevo-core-standin: %s, nothing to serve\n",
                     record.config.state == "read" ? "config.yaml has no usable mixed-port"
                                                   : ("config.yaml is " + record.config.state).c_str());
        finish(exitNoStart);
    }
    const net::Socket listener = net::startup() ? net::listenLoopback(static_cast<std::uint16_t>(*record.config.mixedPort))
                                                : net::invalidSocket;
    if (listener == net::invalidSocket) {
        writeRecord(recordFile, record);
        std::fprintf(stderr, "trevo-core-standin: cannot listen on 127.0.0.1:%d\n", *record.config.mixedPort);
        finish(exitNoStart);
    }
    startProxy(listener, Routing::load(folder / "config.yaml", record.environment, folder / "core-routes.jsonl"));
    record.listening = true;
    if (!writeRecord(recordFile, record))
        std::fprintf(stderr, "trevo-core-standin: cannot write %s\n", utf8FromPath(recordFile).c_str());

    // The adapter line goes in after a delay, as a real core's adapter
    // appears a while after its start; never after the stop removed it.
    std::mutex adapterMutex;
    bool stopping = false;
    const auto table = record.environment.adapterTable;
    if (control.adapter && table) {
        std::thread([&, adapter = *control.adapter] {
            std::this_thread::sleep_for(std::chrono::milliseconds(adapter.afterMs));
            std::lock_guard lock(adapterMutex);
            if (!stopping)
                appendAdapterLine(pathFromUtf8(*table), record.pid, adapter.name, adapter.index);
        }).detach();
    }

    const auto dieAfter = control.dieAfterMs ? std::optional(std::chrono::milliseconds(*control.dieAfterMs))
                                             : std::nullopt;
    const bool stopRequested = platform::waitForStop(dieAfter);
    std::lock_guard lock(adapterMutex);
    stopping = true;
    if (!stopRequested)
        finish(exitDied); // like a crash: whatever it brought up stays listed until the simulation sees it gone
    if (table)
        removeAdapterLines(pathFromUtf8(*table), record.pid);
    finish(exitStopped);
}
