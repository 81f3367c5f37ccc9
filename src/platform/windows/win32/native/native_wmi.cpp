#include "com_support.h"
#include "native_api.h"

#include <wbemidl.h>

namespace win32 {

namespace {

using native::Bstr;
using native::ComRef;
using native::Variant;

// A step of the enumeration may wait this long for the next object; a
// provider that takes longer fails the query instead of hanging the caller.
constexpr long nextObjectTimeoutMs = 10000;

void check(HRESULT hr, const char *step)
{
    if (FAILED(hr))
        throw WmiError(step, static_cast<std::int32_t>(hr));
}

WmiValue convert(const VARIANT &v)
{
    switch (v.vt) {
    case VT_BSTR:
        return v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : std::wstring();
    case VT_I1:
        return static_cast<std::int64_t>(v.cVal);
    case VT_UI1:
        return static_cast<std::int64_t>(v.bVal);
    case VT_I2:
        return static_cast<std::int64_t>(v.iVal);
    case VT_UI2:
        return static_cast<std::int64_t>(v.uiVal);
    case VT_I4:
        return static_cast<std::int64_t>(v.lVal);
    case VT_UI4:
        return static_cast<std::int64_t>(v.ulVal);
    case VT_INT:
        return static_cast<std::int64_t>(v.intVal);
    case VT_UINT:
        return static_cast<std::int64_t>(v.uintVal);
    case VT_I8:
        return static_cast<std::int64_t>(v.llVal);
    case VT_UI8:
        return static_cast<std::int64_t>(v.ullVal);
    case VT_BOOL:
        return static_cast<std::int64_t>(v.boolVal != VARIANT_FALSE ? 1 : 0);
    default:
        return std::monostate{}; // VT_NULL, VT_EMPTY, and types the client never asks for
    }
}

} // namespace

std::vector<WmiRow> NativeApi::wmiQuery(const std::wstring &wql, const std::vector<std::wstring> &properties)
{
    // Declared first, so that every interface below is released before COM is left.
    native::ComApartment apartment;
    if (!apartment.usable())
        throw WmiError("CoInitializeEx", static_cast<std::int32_t>(apartment.result()));
    check(native::initializeComSecurity(), "CoInitializeSecurity");

    ComRef<IWbemLocator> locator;
    check(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.outVoid()),
          "CoCreateInstance(WbemLocator)");
    ComRef<IWbemServices> services;
    const Bstr ns(L"ROOT\\CIMV2");
    check(locator->ConnectServer(ns.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.out()),
          "IWbemLocator::ConnectServer");
    check(CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                            RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
          "CoSetProxyBlanket");

    ComRef<IEnumWbemClassObject> objects;
    const Bstr language(L"WQL");
    const Bstr query(wql.c_str());
    check(services->ExecQuery(language.get(), query.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                              nullptr, objects.out()),
          "IWbemServices::ExecQuery");

    std::vector<WmiRow> rows;
    for (;;) {
        ComRef<IWbemClassObject> object;
        ULONG returned = 0;
        const HRESULT hr = objects->Next(nextObjectTimeoutMs, 1, object.out(), &returned);
        if (hr == WBEM_S_TIMEDOUT)
            throw WmiError("IEnumWbemClassObject::Next (no answer within 10 s)", static_cast<std::int32_t>(hr));
        check(hr, "IEnumWbemClassObject::Next");
        if (returned == 0)
            break; // WBEM_S_FALSE: the end of the answer
        WmiRow row;
        for (const auto &name : properties) {
            // Property names match case-insensitively in WMI itself.
            Variant value;
            if (SUCCEEDED(object->Get(name.c_str(), 0, value.get(), nullptr, nullptr)))
                row[name] = convert(value.value());
            else
                row[name] = std::monostate{}; // a property the class does not have
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace win32
