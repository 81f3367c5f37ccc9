#include "com_support.h"

namespace win32::native {

ComApartment::ComApartment()
    : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)), m_usable(false), m_uninitialize(false)
{
    if (SUCCEEDED(m_result)) {
        // S_OK and S_FALSE (already initialised by the thread) both count
        // once and must be balanced.
        m_usable = true;
        m_uninitialize = true;
    } else if (m_result == RPC_E_CHANGED_MODE) {
        m_usable = true; // the thread's own multithreaded apartment serves as well
    }
}

ComApartment::~ComApartment()
{
    if (m_uninitialize)
        CoUninitialize();
}

HRESULT initializeComSecurity()
{
    const HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                            RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    return hr == RPC_E_TOO_LATE ? S_OK : hr;
}

} // namespace win32::native
