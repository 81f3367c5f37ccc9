// rgeoip.dll, stand-in: names the network interface that carries the
// default route, as the client asks before connecting.

#include <string>
#include <vector>

#include <winsock2.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>

namespace {

std::string toUtf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

std::vector<unsigned char> adapterList()
{
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.resize(size);
        const ULONG result = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                                  reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
        if (result == NO_ERROR)
            return buffer;
        if (result != ERROR_BUFFER_OVERFLOW)
            break;
    }
    return {};
}

std::string chooseInterface()
{
    // The interface a packet to a public address would leave by; nothing is sent.
    DWORD best = 0;
    const bool routed = GetBestInterface(inet_addr("8.8.8.8"), &best) == NO_ERROR;
    auto buffer = adapterList();
    if (buffer.empty())
        return {};
    const IP_ADAPTER_ADDRESSES *fallback = nullptr;
    for (auto *a = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()); a; a = a->Next) {
        if (routed && (a->IfIndex == best || a->Ipv6IfIndex == best))
            return toUtf8(a->FriendlyName);
        // Without a default route: the first adapter that is up, loopback last.
        if (a->OperStatus == IfOperStatusUp
            && (!fallback || (fallback->IfType == IF_TYPE_SOFTWARE_LOOPBACK && a->IfType != IF_TYPE_SOFTWARE_LOOPBACK)))
            fallback = a;
    }
    return fallback ? toUtf8(fallback->FriendlyName) : std::string();
}

} // namespace

extern "C" __declspec(dllexport) const char *get_default_interface()
{
    // The caller copies the text before it unloads the library or asks again.
    static char name[256];
    const std::string chosen = chooseInterface();
    const std::size_t length = chosen.copy(name, sizeof name - 1);
    name[length] = '\0';
    return name;
}
