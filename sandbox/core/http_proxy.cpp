#include "http_proxy.h"

#include "http_head.h"
#include "local_names.h"
#include "relay_client.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <thread>

namespace standin {

namespace {

// Splits "host[:port]" or "[v6][:port]"; e.g. "[::1]:8443" gives "::1" and 8443, while "h" alone
// takes defaultPort, and a defaultPort of 0 makes a missing port an error.
bool parseHostPort(const std::string &text, std::uint16_t defaultPort, std::string &host, std::uint16_t &port)
{
    std::string portText;
    if (!text.empty() && text.front() == '[') { // [v6]:port
        const auto close = text.find(']');
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':')
                return false;
            portText = text.substr(close + 2);
        }
    } else {
        // The last colon counts, so an unbracketed "a:b:8" reads as host "a:b" and port 8; without
        // any colon, substr keeps the whole text as the host.
        const auto colon = text.rfind(':');
        host = text.substr(0, colon);
        if (colon != std::string::npos)
            portText = text.substr(colon + 1);
    }
    if (host.empty())
        return false;
    if (portText.empty()) {
        port = defaultPort;
        return port != 0;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // from_chars accepts no sign or space, and the whole text must be used, so "80x", "0" and
    // "65536" are all refused.
    if (error != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

void reply(net::Socket client, const char *status)
{
    // Length 0 and Connection: close tell the client that no body follows and that the connection
    // ends here.
    const std::string text = std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    net::sendAll(client, text.data(), text.size());
}

bool isHopByHop(const std::string &headerLine)
{
    // Names are matched in lower case, so "Proxy-Connection" is dropped too.
    const auto colon = headerLine.find(':');
    std::string name = headerLine.substr(0, colon);
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "proxy-connection" || name == "connection" || name == "keep-alive";
}

// Copies both ways until both ends have finished sending.
void relay(net::Socket client, net::Socket upstream)
{
    char buffer[16 * 1024];
    bool clientOpen = true;
    bool upstreamOpen = true;
    while (clientOpen || upstreamOpen) {
        const int ready = net::waitReadable(client, clientOpen, upstream, upstreamOpen, 60000);
        if (ready == 0)
            return; // idle for a minute, or the wait failed
        if (ready & 1) {
            const long n = net::receiveSome(client, buffer, sizeof buffer);
            if (n <= 0) {
                clientOpen = false;
                // The client's end of stream is passed on as a half-close, so the upstream can
                // still answer until its own end stops the loop.
                net::shutdownSending(upstream);
            } else if (!net::sendAll(upstream, buffer, static_cast<std::size_t>(n))) {
                return;
            }
        }
        if (ready & 2) {
            const long n = net::receiveSome(upstream, buffer, sizeof buffer);
            if (n <= 0) {
                upstreamOpen = false;
                // The same half-close, passed the other way.
                net::shutdownSending(client);
            } else if (!net::sendAll(client, buffer, static_cast<std::size_t>(n))) {
                return;
            }
        }
    }
}

// Opens the way to the target the rules chose; invalid when there is none
// (the outcome then says why).
net::Socket openUpstream(const ProxyTarget &target, const RouteDecision &decision, std::string &early,
                         std::string &outcome)
{
    switch (decision.action) {
    case RouteAction::direct: {
        // Direct connections go through localAddressFor, so names under sandbox.test reach this
        // machine.
        const net::Socket upstream = net::connectTo(localAddressFor(target.host), target.port);
        outcome = upstream == net::invalidSocket ? "unreachable" : "connected";
        return upstream;
    }
    case RouteAction::proxy: {
        Tunnel tunnel = openTunnel(*decision.proxy, target.host, target.port);
        if (tunnel.status == 200)
            outcome = "connected";
        else if (tunnel.status == 0)
            outcome = "relay unreachable";
        else
            outcome = "relay answered " + std::to_string(tunnel.status);
        // Bytes the relay sent after its answer's head belong to the target's stream and are
        // handed back for the client.
        early = std::move(tunnel.early);
        return tunnel.socket;
    }
    case RouteAction::reject:
        outcome = "rejected";
        return net::invalidSocket;
    case RouteAction::unknownTarget:
        outcome = "unknown target";
        return net::invalidSocket;
    }
    return net::invalidSocket;
}

void serveConnection(net::Socket client, const std::shared_ptr<Routing> &routing)
{
    std::string head;
    std::string rest;
    if (!readHead(client, head, rest)) {
        net::closeSocket(client);
        return;
    }
    const auto lineEnd = head.find("\r\n");
    const auto target = parseProxyRequestLine(head.substr(0, lineEnd));
    if (!target) {
        reply(client, "400 Bad Request");
        net::closeSocket(client);
        return;
    }
    const RouteDecision decision = routing->decide(target->host);
    std::string early;
    std::string outcome;
    const net::Socket upstream = openUpstream(*target, decision, early, outcome);
    // The outcome is recorded before the failure check, so refused and unreachable attempts are
    // recorded as well as successes.
    routing->record(target->host, target->port, decision, outcome);
    if (upstream == net::invalidSocket) {
        // REJECT answers 403; every other way that gives no socket, including an unknown target,
        // answers 502.
        reply(client, decision.action == RouteAction::reject ? "403 Forbidden" : "502 Bad Gateway");
        net::closeSocket(client);
        return;
    }
    bool ready;
    if (target->tunnel) {
        const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
        // rest holds whatever the client sent after the CONNECT head, such as the start of a TLS
        // handshake, and it goes upstream after the 200.
        ready = net::sendAll(client, established.data(), established.size())
                && net::sendAll(upstream, rest.data(), rest.size());
    } else {
        // One request per connection: the target closes after answering.
        std::string forwarded = target->requestLine + "\r\n";
        // Copies each header line after the request line. head ends in "\r\n", so every find
        // succeeds and the loop stops exactly at the end.
        std::size_t position = lineEnd + 2;
        while (position < head.size()) {
            const auto end = head.find("\r\n", position);
            const std::string header = head.substr(position, end - position);
            if (!isHopByHop(header))
                forwarded += header + "\r\n";
            position = end + 2;
        }
        // Connection: close replaces the dropped hop-by-hop headers, so the target closes after
        // one answer and the relay loop ends.
        forwarded += "Connection: close\r\n\r\n" + rest;
        ready = net::sendAll(upstream, forwarded.data(), forwarded.size());
    }
    // What the target sent along with the relay's answer comes first.
    ready = ready && net::sendAll(client, early.data(), early.size());
    if (ready)
        relay(client, upstream);
    net::closeSocket(upstream);
    net::closeSocket(client);
}

} // namespace

std::optional<ProxyTarget> parseProxyRequestLine(const std::string &line)
{
    const auto firstSpace = line.find(' ');
    const auto lastSpace = line.rfind(' ');
    // At least two spaces are needed: the URI is everything between the first and the last space,
    // with the method before it and the version after it.
    if (firstSpace == std::string::npos || lastSpace == firstSpace)
        return std::nullopt;
    const std::string method = line.substr(0, firstSpace);
    const std::string uri = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string version = line.substr(lastSpace + 1);
    if (version.rfind("HTTP/", 0) != 0 || uri.empty())
        return std::nullopt;
    ProxyTarget target;
    if (method == "CONNECT") {
        target.tunnel = true;
        if (!parseHostPort(uri, 0, target.host, target.port))
            return std::nullopt;
        return target;
    }
    const std::string scheme = "http://";
    if (uri.rfind(scheme, 0) != 0)
        return std::nullopt;
    const auto pathStart = uri.find('/', scheme.size());
    const std::string authority = uri.substr(scheme.size(), pathStart - scheme.size());
    if (authority.find('@') != std::string::npos
        || !parseHostPort(authority, 80, target.host, target.port))
        return std::nullopt;
    const std::string path = pathStart == std::string::npos ? "/" : uri.substr(pathStart);
    target.requestLine = method + " " + path + " " + version;
    return target;
}

void startProxy(net::Socket listener, std::shared_ptr<Routing> routing)
{
    std::thread([listener, routing] {
        for (;;) {
            const net::Socket client = net::acceptClient(listener);
            if (client == net::invalidSocket) {
                // A connection that went away before it was taken, or no
                // descriptors left: try again a moment later.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // The thread is detached, so nothing joins connection threads; serveConnection closes
            // both of its sockets itself.
            std::thread(serveConnection, client, routing).detach();
        }
    }).detach();
}

} // namespace standin
