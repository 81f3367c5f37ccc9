#pragma once
// Network changes on Linux: while connected the core is checked again (it
// keeps its port through a change, so this only logs what it finds).

#include "connection/network_watch.h"

class LinuxNetworkWatch : public NetworkWatch {
public:
    static LinuxNetworkWatch &instance();

protected:
    void logChange(const QString &kind) override;
    void react() override;
    void logRestart() override;
    void logSettled(const QString &kind) override;
};
