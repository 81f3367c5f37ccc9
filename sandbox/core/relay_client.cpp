/*
 * Opens a tunnel through an HTTP CONNECT relay. It connects to the proxy endpoint, sends a request
 * that carries Basic credentials, reads the answer's head, and keeps the socket only when the
 * status is 200. encodeBase64 builds the credentials and tunnelRequest the request text, and
 * either can be called on its own. Bytes that readHead returned beside the head are handed back in
 * Tunnel::early.
 */
#include "relay_client.h"

#include "http_head.h"
#include "local_names.h"

#include <charconv>

namespace standin {

std::string encodeBase64(const std::string &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Every three input bytes become four characters, the last group padded: 4 bytes reserve (6 /
    // 3) * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned b0 = static_cast<unsigned char>(bytes[i]);
        const unsigned b1 = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned b2 = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        // Packs up to three bytes into 24 bits, with missing bytes as zero, then takes four 6-bit
        // indices from the top down.
        const unsigned triple = b0 << 16 | b1 << 8 | b2;
        text += alphabet[triple >> 18 & 63];
        text += alphabet[triple >> 12 & 63];
        // One leftover byte yields two characters and "==", two leftover bytes yield three
        // characters and "=".
        text += left > 1 ? alphabet[triple >> 6 & 63] : '=';
        text += left > 2 ? alphabet[triple & 63] : '=';
    }
    return text;
}

std::string tunnelRequest(const std::string &password, const std::string &host, std::uint16_t port)
{
    // A colon marks an IPv6 literal, which needs brackets to keep the port separator unambiguous:
    // ::1 and 443 give [::1]:443.
    const bool v6 = host.find(':') != std::string::npos;
    const std::string authority = (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority
           + "\r\nProxy-Authorization: Basic " + encodeBase64("trevo:" + password) + "\r\n\r\n";
}

Tunnel openTunnel(const ProxyEndpoint &proxy, const std::string &host, std::uint16_t port)
{
    Tunnel tunnel;
    // A missing server or port 0 returns at once, with status 0.
    if (proxy.server.empty() || proxy.port == 0)
        return tunnel;
    const net::Socket socket = net::connectTo(localAddressFor(proxy.server), proxy.port);
    if (socket == net::invalidSocket)
        return tunnel;
    const std::string request = tunnelRequest(proxy.password, host, port);
    std::string head;
    std::string rest;
    // A failed send or an unreadable head closes the socket and leaves status 0.
    if (!net::sendAll(socket, request.data(), request.size()) || !readHead(socket, head, rest)) {
        net::closeSocket(socket);
        return tunnel;
    }
    // "HTTP/1.1 200 Connection established"
    const auto space = head.find(' ');
    int status = 0;
    // Reads the three characters after the first space only when the head starts with HTTP/; when
    // they are not digits, from_chars leaves status at 0.
    if (head.rfind("HTTP/", 0) == 0 && space != std::string::npos && head.size() >= space + 4)
        std::from_chars(head.data() + space + 1, head.data() + space + 4, status);
    tunnel.status = status;
    // Any answer other than 200, such as 407, closes the socket but keeps the status for the
    // caller.
    if (status != 200) {
        net::closeSocket(socket);
        return tunnel;
    }
    tunnel.socket = socket;
    tunnel.early = std::move(rest);
    return tunnel;
}

} // namespace standin
