/*
 * Serves the registry part of the simulated Api from a RegistryStore, with one mutex guarding the
 * faults, the journals and the store. Each registry call reaps ended children, then checks the
 * injected faults before touching the store. A write is journaled only when the store reports
 * success, and the journal getters return copies taken under the lock.
 */
#include "platform/windows/win32/simulated/simulated_api.h"

#include "platform/windows/win32/simulated/child_processes.h"
#include "platform/windows/win32/simulated/registry_store.h"

#include <cstdlib>

namespace win32 {

namespace {
constexpr ErrorCode errorAccessDenied = 5;
} // namespace

// m_registry reads m_options after it has been moved in, which requires m_options to be declared
// before m_registry.
SimulatedApi::SimulatedApi(Options options)
    : m_options(std::move(options)), m_registry(std::make_unique<simulated::RegistryStore>(m_options.registryFile))
{
}

SimulatedApi::~SimulatedApi() = default;

void SimulatedApi::setFaults(const SimulatedFaults &faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}

SimulatedFaults SimulatedApi::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

std::vector<RegistryWrite> SimulatedApi::registryJournal() const
{
    std::lock_guard lock(m_mutex);
    return m_registryJournal;
}

std::vector<ProcessStart> SimulatedApi::startJournal() const
{
    std::lock_guard lock(m_mutex);
    return m_startJournal;
}

std::vector<std::uint32_t> SimulatedApi::ctrlCJournal() const
{
    std::lock_guard lock(m_mutex);
    return m_ctrlCJournal;
}

std::vector<std::wstring> SimulatedApi::ctrlCLibraryJournal() const
{
    std::lock_guard lock(m_mutex);
    return m_ctrlCLibraryJournal;
}

ErrorCode SimulatedApi::setRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name,
                                         const RegistryValue &value)
{
    simulated::reapEndedChildren();
    std::lock_guard lock(m_mutex);
    // Either fault makes the write fail with access denied before the store is reached, and
    // nothing is journaled.
    if (m_faults.registryOpenFails || m_faults.registrySetFails)
        return errorAccessDenied;
    const ErrorCode error = m_registry->set(hive, subkey, name, value);
    if (error == 0)
        m_registryJournal.push_back({RegistryWrite::Kind::set, hive, subkey, name, value});
    return error;
}

std::optional<RegistryValue> SimulatedApi::registryValue(Hive hive, const std::wstring &subkey, const std::wstring &name)
{
    simulated::reapEndedChildren();
    std::lock_guard lock(m_mutex);
    // An open fault reads as a missing value.
    if (m_faults.registryOpenFails)
        return std::nullopt;
    return m_registry->value(hive, subkey, name);
}

ErrorCode SimulatedApi::deleteRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name)
{
    simulated::reapEndedChildren();
    std::lock_guard lock(m_mutex);
    if (m_faults.registryOpenFails || m_faults.registrySetFails)
        return errorAccessDenied;
    const ErrorCode error = m_registry->remove(hive, subkey, name);
    // Removing an absent value also returns 0, so that removal is journaled too.
    if (error == 0)
        m_registryJournal.push_back({RegistryWrite::Kind::remove, hive, subkey, name, std::nullopt});
    return error;
}

std::unique_ptr<Api> createSystemApi()
{
    // A client run on Linux over the Windows variant keeps its registry in
    // the file named here, so that it survives a restart.
    SimulatedApi::Options options;
    // Without the variable the file name stays empty and the registry lives in memory only.
    if (const char *file = std::getenv("TREVO_SIMULATED_REGISTRY"))
        options.registryFile = file;
    return std::make_unique<SimulatedApi>(std::move(options));
}

} // namespace win32
