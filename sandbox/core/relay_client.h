#pragma once
// The core's side of the stand-in tunnel protocol: it opens TCP to the
// proxy's server:port and asks
//   CONNECT host:port HTTP/1.1
//   Host: host:port
//   Proxy-Authorization: Basic base64("trevo:" + password)
// where the password is the proxy's deciphered password (the user's token).
// The relay answers "HTTP/1.1 200 Connection established" and then carries
// bytes both ways, or 407 when the password opens no session.

#include "net_socket.h"
#include "routing.h"

#include <string>

namespace standin {

struct Tunnel {
    net::Socket socket = net::invalidSocket; // open when status is 200
    int status = 0;    // the relay's answer; 0 when it could not be reached or did not answer
    std::string early; // bytes of the target that came with the answer
};

Tunnel openTunnel(const ProxyEndpoint &proxy, const std::string &host, std::uint16_t port);

// The request's head as sent (for the tests of the protocol).
std::string tunnelRequest(const std::string &password, const std::string &host, std::uint16_t port);

std::string encodeBase64(const std::string &bytes);

} // namespace standin
