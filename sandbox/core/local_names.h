#pragma once
// Names that lead to this machine. No DNS exists where the stand-ins run, so
// the stand-in core and the service stand-in's exit relay both read every
// name under "sandbox.test" (a reserved top-level name that no resolver
// answers) as 127.0.0.1, which lets a test reach its local servers by the
// names the demo rules route.

#include <string>

namespace standin {

// "127.0.0.1" for "sandbox.test" and every name under it (any letter case,
// a trailing dot allowed); none of that changes any other host.
std::string localAddressFor(const std::string &host);

} // namespace standin
