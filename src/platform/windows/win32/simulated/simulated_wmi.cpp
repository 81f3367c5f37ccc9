// WMI of the simulation: Win32_Process lists the children started through
// this object, Win32_NetworkAdapter the adapters the stand-in core records
// in its adapter table, and every class the rows a test sets.

#include "platform/windows/win32/simulated/child_processes.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/win32/simulated/text_conversion.h"
#include "platform/windows/win32/simulated/wmi_query.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace win32 {

namespace {
std::wstring fileName(const std::wstring &path)
{
    // Either separator counts, so C:\dir\a.exe and /usr/bin/a give a.exe and a; a path without one
    // is returned whole.
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::optional<std::int64_t> number(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Any character left after the digits rejects the text: "12" gives 12 while "12x" gives none,
    // as does "" above.
    if (*end != '\0')
        return std::nullopt;
    return value;
}
} // namespace

void SimulatedApi::setWmiTable(const std::wstring &className, std::vector<WmiRow> rows)
{
    std::lock_guard lock(m_mutex);
    // Keyed by the folded name, so Win32_BaseBoard and win32_baseboard share one table; a later
    // call replaces the rows rather than adding to them.
    m_wmiTables[simulated::foldCase(className)] = std::move(rows);
}

std::vector<WmiRow> SimulatedApi::processObjects()
{
    std::vector<std::shared_ptr<simulated::ChildRecord>> children;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the mutex is not held across the per-child calls below.
        children = m_children;
    }
    std::vector<std::shared_ptr<simulated::ChildRecord>> running;
    std::vector<WmiRow> objects;
    for (const auto &child : children) {
        if (!simulated::isRunning(*child))
            continue;
        running.push_back(child);
        const std::wstring path = simulated::childApplicationPath(*child);
        // Every child is reported with this test process as its parent, since the simulation
        // spawned it here.
        objects.push_back({{L"Name", fileName(path)},
                           {L"ProcessId", static_cast<std::int64_t>(simulated::childId(*child))},
                           {L"ParentProcessId", static_cast<std::int64_t>(::getpid())},
                           {L"ExecutablePath", path},
                           {L"CommandLine", simulated::childCommandLine(*child)}});
    }
    {
        // Ended children are forgotten (a child started meanwhile is kept).
        std::lock_guard lock(m_mutex);
        // Removes only children that were in the snapshot and found ended; one pushed by
        // createProcess between the two locks is absent from the snapshot and so survives.
        std::erase_if(m_children, [&](const auto &child) {
            return std::find(children.begin(), children.end(), child) != children.end()
                && std::find(running.begin(), running.end(), child) == running.end();
        });
    }
    return objects;
}

std::vector<WmiRow> SimulatedApi::adapterObjects() const
{
    std::string file = m_options.adapterTableFile;
    if (file.empty()) {
        // The environment variable is read on every query, so a test may point it at a new table
        // at any time; with neither set there are no adapters.
        const char *fromEnvironment = std::getenv("TREVO_STANDIN_ADAPTER_TABLE");
        file = fromEnvironment ? fromEnvironment : "";
    }
    std::vector<WmiRow> objects;
    if (file.empty())
        return objects;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return so tables written with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::string pid, name, index;
        // The third field takes the rest of the line, so a row with an extra column such as
        // "4321<tab>wg0<tab>7<tab>x" gets the index "7<tab>x", which number() rejects.
        if (!std::getline(fields, pid, '\t') || !std::getline(fields, name, '\t') || !std::getline(fields, index))
            continue;
        const auto owner = number(pid);
        // A row "4321<tab>wg0<tab>7" becomes Name wg0 and InterfaceIndex 7, kept only while
        // process 4321 is alive; a pid of 0 or below is dropped before the liveness check.
        const auto interfaceIndex = number(index);
        // An adapter lives as long as the process that made it.
        if (!owner || !interfaceIndex || *owner <= 0 || !simulated::processIsAlive(static_cast<std::uint32_t>(*owner)))
            continue;
        objects.push_back({{L"Name", simulated::fromUtf8(name)}, {L"InterfaceIndex", *interfaceIndex}});
    }
    return objects;
}

std::vector<WmiRow> SimulatedApi::wmiQuery(const std::wstring &wql, const std::vector<std::wstring> &properties)
{
    simulated::reapEndedChildren();
    {
        std::lock_guard lock(m_mutex);
        // The fault throws before the query is parsed, so even a query that would not parse fails
        // with the set HRESULT.
        if (m_faults.wmiError)
            throw WmiError("ExecQuery", *m_faults.wmiError);
    }
    const auto query = simulated::parseWql(wql);
    // A query outside the understood grammar answers with no rows rather than an error.
    if (!query)
        return {};
    const std::wstring className = simulated::foldCase(query->className);
    std::vector<WmiRow> objects;
    // Built-in rows come first and rows set by setWmiTable follow; both pass through the same
    // filter and projection, so a test row needs a string Name to survive a LIKE clause.
    if (className == L"win32_process")
        objects = processObjects();
    else if (className == L"win32_networkadapter")
        objects = adapterObjects();
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_wmiTables.find(className);
        if (it != m_wmiTables.end())
            objects.insert(objects.end(), it->second.begin(), it->second.end());
    }
    return simulated::answerWql(*query, objects, properties);
}

} // namespace win32
