#pragma once
// The DNS server of the core's virtual adapter ("trevo"): the address the
// core answers on inside its virtual network, set with netsh. Blocking: run
// on a worker.

#include "common/thread_utils.h"

namespace WindowsDnsUtils {
// netsh's arguments.
QString dnsCommandArguments();
// Runs netsh (by its full path in the system directory, hidden) and waits
// for it up to `timeoutMs`; true when it ended with exit code 0. The exit
// code, or why there is none, goes to the log.
bool setDns(WorkerLog &log, int timeoutMs = 10000);
} // namespace WindowsDnsUtils
