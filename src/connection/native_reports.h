#pragma once
#include <QVariant>

// What native code reports over the method channel about the connection and
// the session, applied to the global state.
class NativeReports {
public:
    // "updateVPNStatus": 2 connected; 0 unconnected unless already so or a
    // reload is under way; anything else only logged. A status that is not
    // an integer is refused and changes nothing.
    static bool updateVPNStatus(const QVariant &status);
    // "websocketOffline": the service signed this device out.
    static bool websocketOffline(const QVariant &arguments);
};
