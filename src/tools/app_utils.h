#pragma once
#include <functional>

class AppUtils {
public:
    // Ends the client: on desktops the window is destroyed and the event loop
    // ends; on phones the process exits.
    static void closeApp();
    // Tests observe the request instead of ending the process.
    static void setCloseHandlerForTesting(std::function<void()> handler);
};
