#pragma once

// The end of the process once the window and everything it wrote are gone.
//
// Qt's Wayland client (6.4) can deadlock while it takes its display connection down: the
// main thread waits for the Wayland event thread, which waits in wl_display_read_events for
// a read the main thread prepared and never finished. The process then outlives its window
// and, holding the single-copy lock, silently turns every later start away. Under Wayland
// the program therefore ends without that teardown; elsewhere it ends as usual.

namespace ProgramExit {

// True when the platform's own teardown is known to hang now and then.
bool teardownMayHang();

// Flushes the standard streams and ends the process with `status` at once, running no
// destructor that is still due. Only for after every file and setting has been written.
[[noreturn]] void endNow(int status);

} // namespace ProgramExit
