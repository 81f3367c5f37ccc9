#pragma once
// The proxy core's mixed port as both desktop variants check it: the
// configuration's number when it is a port at all, and whether the core
// answers on it yet. Connection attempts run on a worker thread.

#include "common/task.h"

#include <QtGlobal>
#include <functional>
#include <optional>

namespace CorePort {

// The configuration's mixed port, when it lies in 1-65535.
std::optional<quint16> configured();
// One connection attempt to the port on this machine (300 ms at most).
Task<bool> accepts(quint16 port);
// Tries every 100 ms until the port accepts (true); false as soon as `alive`
// (the core still runs) or `wanted` (the start still counts) is false, or
// after `waitMs`.
Task<bool> waitUntilOpen(quint16 port, int waitMs, std::function<bool()> alive, std::function<bool()> wanted);

} // namespace CorePort
