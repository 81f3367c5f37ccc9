/*
 * Reads a socket in 4 KiB chunks into one buffer until it holds a blank line, then splits it into
 * head and rest. It returns false when the peer ends or fails first, or when the buffer passes 64
 * KiB without a blank line.
 */
#include "http_head.h"

namespace standin {

namespace {
constexpr std::size_t maxHeadSize = 64 * 1024;
}

bool readHead(net::Socket socket, std::string &head, std::string &rest)
{
    std::string data;
    char buffer[4096];
    for (;;) {
        const auto end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = data.substr(0, end + 2); // keeps the last header's line end
            rest = data.substr(end + 4);
            return true;
        }
        if (data.size() > maxHeadSize)
            return false;
        const long n = net::receiveSome(socket, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace standin
