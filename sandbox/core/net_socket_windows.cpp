/*
 * Implements the same net:: calls with Winsock, where Socket holds a SOCKET and INVALID_SOCKET
 * marks failure. startup must succeed before any other call, because Winsock needs WSAStartup
 * first. Unlike the POSIX variant, nothing here retries on interruption, and waiting uses select
 * over an fd_set instead of poll.
 */
#include "net_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace standin::net {

const Socket invalidSocket = INVALID_SOCKET;

bool startup()
{
    WSADATA data;
    // Asks for Winsock 2.2; false when the library could not be initialised.
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Socket listenLoopback(std::uint16_t port)
{
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return invalidSocket;
    // Without it another program could bind the same port beside us.
    const BOOL exclusive = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&exclusive), sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Listens on loopback only, with room for 64 queued connections. A failed bind or listen
    // closes the socket so it does not leak.
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(s, 64) != 0) {
        ::closesocket(s);
        return invalidSocket;
    }
    return s;
}

// A failure returns INVALID_SOCKET, which equals invalidSocket.
Socket acceptClient(Socket listener) { return ::accept(listener, nullptr, nullptr); }

Socket connectTo(const std::string &host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return invalidSocket;
    Socket connected = invalidSocket;
    // Tries each resolved address in turn until one connects, closing every socket that failed.
    for (addrinfo *a = found; a && connected == invalidSocket; a = a->ai_next) {
        const SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        // Winsock's connect takes the address length as int.
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0)
            connected = s;
        else
            ::closesocket(s);
    }
    ::freeaddrinfo(found);
    return connected;
}

long receiveSome(Socket socket, char *buffer, std::size_t size)
{
    // Returns the bytes read, 0 when the peer closed, and SOCKET_ERROR, a negative value, on
    // failure.
    return ::recv(socket, buffer, static_cast<int>(size), 0);
}

bool sendAll(Socket socket, const char *data, std::size_t size)
{
    while (size > 0) {
        const int n = ::send(socket, data, static_cast<int>(size), 0);
        // Any error or zero-byte send ends with false; a partial send advances the pointer and
        // loops, as on POSIX.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void shutdownSending(Socket socket) { ::shutdown(socket, SD_SEND); }

void closeSocket(Socket socket) { ::closesocket(socket); }

int waitReadable(Socket a, bool watchA, Socket b, bool watchB, int timeoutMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    if (watchA)
        FD_SET(a, &readable);
    if (watchB)
        FD_SET(b, &readable);
    // Splits milliseconds into seconds and microseconds: 2500 ms becomes {2, 500000}.
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock's select ignores its first argument; a timeout or an error gives 0.
    if (::select(0, &readable, nullptr, nullptr, &wait) <= 0)
        return 0;
    // select leaves only ready sockets in the set; the watch flags keep a socket that was never
    // added from being tested.
    return (watchA && FD_ISSET(a, &readable) ? 1 : 0) | (watchB && FD_ISSET(b, &readable) ? 2 : 0);
}

} // namespace standin::net
