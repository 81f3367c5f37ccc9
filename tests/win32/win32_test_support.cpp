#include "win32_test_support.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <winsock2.h>
#include <windows.h>

namespace win32test {

std::string utf8(const std::wstring &text)
{
    // A zero-length input would make the size query fail, so empty text returns at once.
    if (text.empty())
        return {};
    // The first call, with no buffer, only measures; the second fills a string of exactly that
    // size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string &text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::filesystem::path buildFolder()
{
    // Helper programs and libraries are looked for beside the running test executable.
    return std::filesystem::path(win32::createSystemApi()->executablePath()).parent_path();
}

TempFolder::TempFolder()
{
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    static int counter = 0;
    // The process id and a counter keep folders apart, e.g. "trevo-win32-test-1234-1" and "-2" for
    // two folders in process 1234.
    m_path = std::filesystem::path(base)
             / (L"trevo-win32-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter));
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

int freeLoopbackPort()
{
    // Winsock is started once per process; if that failed, every call returns 0.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return 0;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    int port = 0;
    // Binding to port 0 lets the system choose a free port, which getsockname then reports; any
    // failure leaves 0.
    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    closesocket(s);
    return port;
}

std::optional<nlohmann::json> readJson(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing without exceptions turns bad or half-written JSON into a discarded value, so a
    // record still being written reads as absent and waitForRecord keeps polling.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

void writeText(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed write fails the test but returns only from this helper, not from the test.
    ASSERT_TRUE(out.flush()) << file.string();
}

ProcessReaper::~ProcessReaper()
{
    // Only a process still running is terminated, with exit code 1, and then given up to 10
    // seconds to end.
    if (process && !process->waitForExit(0)) {
        process->terminate(1);
        process->waitForExit(10000);
    }
}

InstalledCore::InstalledCore(const std::filesystem::path &root)
    : m_program(root / L"my dir" / win32::coreImageName), m_profile(root / L"profile")
{
    std::filesystem::create_directories(m_program.parent_path());
    std::filesystem::copy_file(buildFolder() / L"trevo-core-standin.exe", m_program);
    std::filesystem::create_directories(configFolder());
}

void InstalledCore::writeConfig()
{
    const int port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    // The configuration is JSON text with a free mixed-port and an empty proxy list.
    writeText(configFolder() / "config.yaml", nlohmann::json{{"mixed-port", port}, {"proxies", nlohmann::json::array()}}.dump());
}

void InstalledCore::writeControl(const nlohmann::json &control)
{
    writeText(configFolder() / "core-control.json", control.dump());
}

win32::ProcessStart InstalledCore::start() const
{
    win32::ProcessStart start;
    start.applicationPath = m_program.wstring();
    // The quoted program path plus "-d" and the quoted configuration folder; USERPROFILE points at
    // the test's own profile folder.
    start.commandLine = win32::quoteArgument(m_program.wstring()) + L" -d " + win32::quoteArgument(configFolder().wstring());
    start.environment = {{L"USERPROFILE", m_profile.wstring()}};
    // A console of its own, hidden, is what the Ctrl+C tests attach to.
    start.newConsole = true;
    start.hidden = true;
    return start;
}

std::optional<nlohmann::json> InstalledCore::waitForRecord(int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (auto record = readJson(configFolder() / "core-record.json"))
            return record;
        // The file is read before the deadline is checked, so a timeout of 0 still reads once.
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::unique_ptr<win32::Process> InstalledCore::run(win32::Api &api) const
{
    std::error_code ignored;
    // Removed first so waitForRecord cannot return the record of an earlier run.
    std::filesystem::remove(configFolder() / "core-record.json", ignored); // a record of an earlier run
    auto created = api.createProcess(start());
    EXPECT_TRUE(created.process) << "CreateProcessW failed with " << created.error;
    if (!created.process)
        return nullptr;
    const auto record = waitForRecord();
    // An expectation rather than an assertion, so the process is still returned and the caller's
    // ProcessReaper can end a core that never came up.
    EXPECT_TRUE(record && record->value("listening", false)) << "the core did not come up";
    return std::move(created.process);
}

} // namespace win32test
