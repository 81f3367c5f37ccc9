#pragma once
// Small owners for COM resources, so that every path out of a COM sequence
// releases what it got.

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

namespace win32::native {

// COM on the calling thread: a single-threaded apartment, unless the thread
// already has an apartment of the other kind, which is then used as it is
// (and left alone afterwards: only what this object initialised is undone).
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    bool usable() const { return m_usable; }
    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
    bool m_usable;
    bool m_uninitialize;
};

// Process-wide COM security as WMI needs it; RPC_E_TOO_LATE (already set,
// by us or the host) counts as done.
HRESULT initializeComSecurity();

template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { reset(); }
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;

    T *get() const { return m_ptr; }
    T *operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // For functions that hand out a new reference.
    T **out()
    {
        reset();
        return &m_ptr;
    }
    void **outVoid() { return reinterpret_cast<void **>(out()); }
    void reset()
    {
        if (m_ptr)
            m_ptr->Release();
        m_ptr = nullptr;
    }

private:
    T *m_ptr = nullptr;
};

class Bstr {
public:
    explicit Bstr(const wchar_t *text) : m_text(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    BSTR get() const { return m_text; }

private:
    BSTR m_text;
};

class Variant {
public:
    Variant() { VariantInit(&m_value); }
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant &) = delete;
    Variant &operator=(const Variant &) = delete;
    VARIANT *get() { return &m_value; }
    const VARIANT &value() const { return m_value; }

private:
    VARIANT m_value;
};

} // namespace win32::native
