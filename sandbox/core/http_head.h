#pragma once
// Reading the head of an HTTP message off a socket: the proxy reads its
// clients' requests with it, the tunnel to a relay the relay's answer.

#include "net_socket.h"

#include <string>

namespace standin {

// Reads up to the blank line that ends the head; `head` keeps the last
// line's end, `rest` what came after the blank line (the start of a body or
// of tunnelled data). False when the peer ended first or the head passed 64 KiB.
bool readHead(net::Socket socket, std::string &head, std::string &rest);

} // namespace standin
