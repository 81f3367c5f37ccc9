#include "local_names.h"

#include <algorithm>
#include <cctype>

namespace standin {

std::string localAddressFor(const std::string &host)
{
    static const std::string zone = "sandbox.test";
    std::string name = host;
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool inZone = name == zone
                        || (name.size() > zone.size() && name.compare(name.size() - zone.size(), zone.size(), zone) == 0
                            && name[name.size() - zone.size() - 1] == '.');
    return inZone ? std::string("127.0.0.1") : host;
}

} // namespace standin
