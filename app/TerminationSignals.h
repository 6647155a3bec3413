// SPDX-License-Identifier: LGPL-2.1-or-later
// Ends the event loop in order when the session asks the program to stop
// (SIGTERM at log-out, SIGHUP when the terminal goes, SIGINT from Ctrl+C),
// so that the window closes, the pin display's writer finishes and the
// serial line gets its settings back, as after Ctrl+Q.
#pragma once

namespace sorelume {

// Call once, after the QApplication exists. False when the signals could
// not be routed (they then keep their default action).
bool quitOnTerminationSignals();

} // namespace sorelume
