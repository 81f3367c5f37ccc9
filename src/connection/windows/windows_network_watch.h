#pragma once
// Network changes on Windows: each one looks for the core's adapter (its DNS
// is set while an adapter-mode start waits for it).

#include "connection/network_watch.h"

class WindowsNetworkWatch : public NetworkWatch {
public:
    static WindowsNetworkWatch &instance();

protected:
    void logChange(const QString &kind) override;
    void react() override;
    void logRestart() override;
    void logSettled(const QString &kind) override;
};
