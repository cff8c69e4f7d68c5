#pragma once

namespace desktop {

// Suspends or resumes the X server's screen saver and display power saving for this client (the
// screen saver extension's suspend). The server undoes it when the client goes, so a crash
// cannot leave the screen awake. False where there is no X connection or no extension.
bool SuspendXScreenSaver(bool suspend);

} // namespace desktop
