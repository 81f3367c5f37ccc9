/*
 * Implements the net:: socket calls on POSIX, where Socket is a plain int descriptor and -1 marks
 * failure. It covers a loopback listener, accepting, connecting to a named host, and sending,
 * receiving and waiting on descriptors. Every descriptor it creates carries close-on-exec. Calls
 * interrupted by a signal (accept, recv, send) are retried instead of being reported to the
 * caller.
 */
#include "net_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::net {

const Socket invalidSocket = -1;

// Nothing needs preparing here, so it always reports success, matching the Windows signature.
bool startup() { return true; }

Socket listenLoopback(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return invalidSocket;
    // SO_REUSEADDR lets a restarted listener bind the port while old connections on it linger in
    // TIME_WAIT; a failure of this call is ignored.
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Bound to the loopback address only, so no other host can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed bind (port taken) or listen the descriptor is closed before returning, so
    // nothing leaks; up to 64 connections may queue.
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(s, 64) != 0) {
        ::close(s);
        return invalidSocket;
    }
    return s;
}

Socket acceptClient(Socket listener)
{
    for (;;) {
        // No peer address is wanted. EINTR retries; any other failure returns -1, which equals
        // invalidSocket.
        const int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (s >= 0 || errno != EINTR)
            return s;
    }
}

Socket connectTo(const std::string &host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // The port goes in as decimal service text (8080 becomes "8080"); AF_UNSPEC lets IPv4 and IPv6
    // results both come back.
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return invalidSocket;
    Socket connected = invalidSocket;
    // Tries each resolved address in order and stops at the first that connects; a socket that
    // fails to connect is closed before the next try.
    for (addrinfo *a = found; a && connected == invalidSocket; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0)
            connected = s;
        else
            ::close(s);
    }
    ::freeaddrinfo(found);
    return connected;
}

long receiveSome(Socket socket, char *buffer, std::size_t size)
{
    for (;;) {
        // 0 means the peer closed its sending side; a negative result is an error other than
        // EINTR.
        const ssize_t n = ::recv(socket, buffer, size, 0);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool sendAll(Socket socket, const char *data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A short send advances and loops: 10 bytes with 6 sent leaves 4 starting at data + 6.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void shutdownSending(Socket socket) { ::shutdown(socket, SHUT_WR); }

void closeSocket(Socket socket) { ::close(socket); }

int waitReadable(Socket a, bool watchA, Socket b, bool watchB, int timeoutMs)
{
    // poll skips negative descriptors.
    pollfd fds[2] = {{watchA ? a : -1, POLLIN, 0}, {watchB ? b : -1, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    if (n <= 0)
        return 0;
    // Bit 1 stands for a and bit 2 for b. Any revents counts, error or hangup included, so the
    // caller's next read sees the condition. Timeout or poll failure gives 0.
    return (fds[0].revents ? 1 : 0) | (fds[1].revents ? 2 : 0);
}

} // namespace standin::net
