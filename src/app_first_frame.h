#pragma once
// Start-up timing for measurements: with TREVO_QUIT_AFTER_FIRST_FRAME=1 the
// client prints the monotonic time (CLOCK_MONOTONIC, nanoseconds) of the
// window's first frame and of the first frame that shows the main view
// (after "show main view"), then quits. Without the variable it does nothing.
//
//   first-frame-ns <t>
//   main-view-frame-ns <t>

class QQuickWindow;

namespace AppFirstFrame {
void watch(QQuickWindow *window);
}
