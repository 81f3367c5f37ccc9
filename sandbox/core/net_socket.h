#pragma once
// Blocking TCP sockets over Winsock or BSD sockets, as much as the stand-in
// core's proxy needs. Implementations: net_socket_posix.cpp,
// net_socket_windows.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

namespace standin::net {

#ifdef _WIN32
using Socket = std::uintptr_t; // SOCKET
#else
using Socket = int;
#endif
extern const Socket invalidSocket;

// Winsock's WSAStartup; nothing elsewhere. False when networking is unusable.
bool startup();

// A listening socket on 127.0.0.1:`port` (loopback only: the core serves this machine alone).
Socket listenLoopback(std::uint16_t port);
Socket acceptClient(Socket listener);
// Resolves `host` and connects to the first address that answers.
Socket connectTo(const std::string &host, std::uint16_t port);

// Bytes received (0 at the end of the stream, negative on error).
long receiveSome(Socket socket, char *buffer, std::size_t size);
bool sendAll(Socket socket, const char *data, std::size_t size);
void shutdownSending(Socket socket);
void closeSocket(Socket socket);

// Waits until one of the watched sockets has something to read (or an end
// or error); bit 1 for `a`, bit 2 for `b`, 0 on time-out or failure.
int waitReadable(Socket a, bool watchA, Socket b, bool watchB, int timeoutMs);

} // namespace standin::net
