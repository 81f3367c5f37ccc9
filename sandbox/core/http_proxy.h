#pragma once
// The core's mixed port as far as the client can see: an HTTP proxy that
// tunnels CONNECT host:port and forwards plain absolute-URI requests, each
// the way the configuration's rules choose (routing.h): straight to the
// target, through a proxy's relay (relay_client.h), or refused with 403
// (REJECT). A target that cannot be reached answers 502.

#include "net_socket.h"
#include "routing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace standin {

// The parts of a proxy request line that decide where it goes.
struct ProxyTarget {
    bool tunnel = false;     // CONNECT
    std::string host;        // without IPv6 brackets
    std::uint16_t port = 0;
    std::string requestLine; // what the target receives first (not for a tunnel)
};

// Reads the request line of a proxy request ("CONNECT h:p HTTP/1.1" or
// "GET http://h[:p]/path HTTP/1.1"); none for anything else.
std::optional<ProxyTarget> parseProxyRequestLine(const std::string &line);

// Accepts connections on `listener` on a thread of its own, one thread per
// connection, until the process ends; `routing` decides and records each.
void startProxy(net::Socket listener, std::shared_ptr<Routing> routing);

} // namespace standin
