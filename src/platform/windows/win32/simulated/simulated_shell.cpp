// Shell, file and shipped-library calls of the simulation.

#include "platform/windows/win32/simulated/child_processes.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/win32/simulated/text_conversion.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {
bool isDirectory(const std::string &path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder; any stat failure,
    // such as a missing path, gives false.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The interface of the default route (destination and mask 0.0.0.0) with
// the lowest metric in a /proc/net/route table.
std::optional<std::string> defaultRouteInterface(const std::string &routeTable)
{
    std::ifstream in(routeTable);
    std::string line;
    // The first line holds the column titles and is dropped unread; a file that cannot be opened
    // yields no lines and so gives none.
    std::getline(in, line); // the heading
    std::optional<std::string> best;
    long bestMetric = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        // Only the first eight whitespace-separated columns are read; a line with fewer is
        // skipped.
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        if (destination != "00000000" || mask != "00000000")
            continue;
        const long value = std::strtol(metric.c_str(), nullptr, 10);
        // Strict less-than keeps the first of equal metrics: rows eth0 with metric 100 then wlan0
        // with 600 give eth0, and two rows at 100 give the earlier one.
        if (!best || value < bestMetric)
            best = iface, bestMetric = value;
    }
    return best;
}
} // namespace

std::optional<std::wstring> SimulatedApi::desktopFolder()
{
    simulated::reapEndedChildren();
    // A configured folder wins and is returned even when it does not exist; only without it is
    // HOME consulted, and an unset or empty HOME gives none.
    if (!m_options.desktopFolder.empty())
        return m_options.desktopFolder;
    const char *home = std::getenv("HOME");
    if (!home || !*home)
        return std::nullopt;
    return simulated::fromUtf8(std::string(home) + "/Desktop");
}

bool SimulatedApi::createShortcut(const std::wstring &linkPath, const std::wstring &target,
                                  const std::wstring &workingDirectory)
{
    simulated::reapEndedChildren();
    const std::string path = simulated::toUtf8(linkPath);
    const std::size_t slash = path.rfind('/');
    // The link's parent folder: "/a/b.lnk" gives "/a", "/x.lnk" gives "/", and a bare "x.lnk" the
    // working directory; the write is refused when that is not a folder.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (!isDirectory(folder))
        return false;
    // Written beside and renamed over: a reader never sees half a link.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "target=" << simulated::toUtf8(target) << "\nworkingDirectory=" << simulated::toUtf8(workingDirectory)
            << "\n";
        out.flush();
        // Checked after the flush, so a failed write is caught and the temporary file removed
        // before the rename could put a partial link in place.
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::wstring SimulatedApi::executablePath()
{
    simulated::reapEndedChildren();
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the returned length bounds the copy; -1 on failure or
    // 0 gives an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? simulated::fromUtf8(std::string(buffer, static_cast<std::size_t>(length))) : std::wstring();
}

std::wstring SimulatedApi::systemDirectory()
{
    simulated::reapEndedChildren();
    return m_options.systemDirectory;
}

std::optional<std::string> SimulatedApi::defaultInterfaceName(const std::wstring &libraryPath)
{
    (void)libraryPath; // there are no DLLs on Linux
    simulated::reapEndedChildren();
    {
        std::lock_guard lock(m_mutex);
        if (m_faults.networkLibraryMissing)
            return std::nullopt;
    }
    // The fault switch is checked first, so it hides both a configured interface and the route
    // table.
    if (!m_options.defaultInterface.empty())
        return m_options.defaultInterface;
    return defaultRouteInterface(m_options.routeTableFile);
}

} // namespace win32
