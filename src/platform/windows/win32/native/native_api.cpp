/*
 * Hands out the Win32-backed Api as a fresh NativeApi.
 */
#include "native_api.h"

namespace win32 {

std::unique_ptr<Api> createSystemApi() { return std::make_unique<NativeApi>(); }

} // namespace win32
